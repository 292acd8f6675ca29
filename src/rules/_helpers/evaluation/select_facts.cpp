// The facts of every SELECT of a model query: its joins' verdicts, its comparisons and its
// wildcard items.
#include <memory>

#include "rules/_helpers/evaluation/expression_walks.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// Cross joins are caught before the constraint test, and operators that take no constraint count
// as acceptable. A constraint-taking join with no constraint is Unconstrained.
JoinFact join_fact(const sql::Join& join) {
    if (join.op == sql::JoinOperator::CrossJoin) {
        return JoinFact::Cross;
    }
    if (!sql::takes_constraint(join.op)) {
        return JoinFact::Acceptable;  // CROSS APPLY, OUTER APPLY
    }
    switch (join.constraint) {
        case sql::JoinConstraint::None:
            return JoinFact::Unconstrained;
        case sql::JoinConstraint::On:
            // An ON condition counts as AlwaysTrue only when static_boolean proves it true, such
            // as a comparison of two equal integer constants. A condition it cannot prove, or a
            // missing condition node, is Acceptable.
            return join.on != nullptr && static_boolean(*join.on) == Truth::True
                       ? JoinFact::AlwaysTrue
                       : JoinFact::Acceptable;
        case sql::JoinConstraint::Using:
        case sql::JoinConstraint::Natural:
            return JoinFact::Acceptable;
    }
    // Reached only for a constraint value outside the listed enumerators.
    return JoinFact::Acceptable;
}

bool is_wildcard(const sql::SelectItem& item) {
    return item.kind == sql::SelectItemKind::Wildcard ||
           item.kind == sql::SelectItemKind::QualifiedWildcard;
}

// One SourceContext is built per SELECT and shared by every comparison fact it yields. Comparisons
// are gathered from ON conditions first, then from projection items, then from the filters.
SelectFacts facts_of(const sql::Select& select, const TextSet& import_names) {
    const auto context =
        std::make_shared<const SourceContext>(select_source_context(select, import_names));
    SelectFacts facts;
    facts.position = widen(select.position);
    for (const sql::FromEntry& entry : select.from) {
        for (const sql::Join& join : entry.joins) {
            // One verdict per join, in FROM-entry then join order, whatever its constraint.
            facts.join_facts.push_back(join_fact(join));
            // An ASOF join's MATCH_CONDITION is not its constraint.
            if (join.constraint == sql::JoinConstraint::On && join.on != nullptr) {
                comparison_facts(*join.on, context, facts.comparisons);
            }
        }
    }
    for (const sql::SelectItem& item : select.projection) {
        // Wildcard items carry no expression to walk.
        if (!is_wildcard(item) && item.expr != nullptr) {
            case_comparison_facts(*item.expr, context, facts.comparisons);
        }
    }
    // Filters are walked in the order PREWHERE, WHERE, HAVING, QUALIFY, and absent ones are null.
    for (const sql::Node* filter : {select.prewhere, select.where, select.having, select.qualify}) {
        if (filter != nullptr) {
            comparison_facts(*filter, context, facts.comparisons);
        }
    }
    // Counts FROM entries, not joins, so FROM a JOIN b, c gives 2.
    facts.from_count = select.from.size();
    return facts;
}

}  // namespace

// Import names come from the top-level WITH only and serve every collected query, nested ones
// included. A query with no root SELECT adds no entry.
std::vector<SelectFacts> select_facts(const sql::Query& query) {
    const TextSet import_names =
        query.with != nullptr ? source_import_names(query.with->ctes) : TextSet{};
    std::vector<SelectFacts> out;
    for (const sql::Query* collected : all_queries(query)) {
        if (const sql::Select* select = root_select(*collected)) {
            out.push_back(facts_of(*select, import_names));
        }
    }
    return out;
}

// Positions of the bare and qualified wildcards, in projection order.
std::vector<Position> stars_in_select(const sql::Select& select) {
    std::vector<Position> stars;
    for (const sql::SelectItem& item : select.projection) {
        if (is_wildcard(item)) {
            stars.push_back(widen(item.star));
        }
    }
    return stars;
}

}  // namespace vesk::rules::_helpers::evaluation
