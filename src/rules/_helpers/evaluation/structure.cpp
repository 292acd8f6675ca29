// The structure checks that judge the shape of the model query: logic kept in top-level CTEs,
// one plain terminal SELECT, dependencies isolated in import CTEs, and no nested or recursive
// CTEs.
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

bool has_ctes(const sql::Query& query) {
    return query.with != nullptr && !query.with->ctes.empty();
}

bool has_grouping(const sql::Select& select) {
    return select.group_by.kind == sql::GroupByKind::All ||
           (select.group_by.kind == sql::GroupByKind::Expressions &&
            !select.group_by.items.empty());
}

bool has_joins(const sql::Select& select) {
    return std::any_of(select.from.begin(), select.from.end(),
                       [](const sql::FromEntry& entry) { return !entry.joins.empty(); });
}

std::string_view rejection_message(ImportRejection rejection) {
    switch (rejection) {
        case ImportRejection::MultipleDependencies:
            return "import CTE {} reads multiple dependencies";
        case ImportRejection::AfterLogical:
            return "import CTE {} appears after logical CTEs";
        case ImportRejection::NotPlainImport:
            return "import CTE {} contains transformation logic";
    }
    return "import CTE {} contains transformation logic";
}

// Whether the model's calls are exactly the single calls of its dependency CTEs: none repeated,
// none outside an import CTE, none missing.
bool calls_match_import_ctes(const ModelClassification& classification) {
    std::vector<std::string> calls = classification.calls;
    std::sort(calls.begin(), calls.end());
    if (std::adjacent_find(calls.begin(), calls.end()) != calls.end()) {
        return false;
    }
    std::vector<std::string> imported;
    for (const CteClassification& cte : classification.ctes) {
        const auto* dependency = std::get_if<DependencyCte>(&cte.kind);
        if (dependency != nullptr && dependency->calls.size() == 1) {
            imported.push_back(dependency->calls.front());
        }
    }
    std::sort(imported.begin(), imported.end());
    return calls == imported;
}

}  // namespace

// Flags a model whose body does work outside its top-level CTEs: no CTEs at all, a set
// operation as the body, or a filter, grouping or join in the terminal SELECT. Logic kept in
// named CTEs reads top to bottom.
//   fails:  SELECT id FROM orders WHERE paid
//   passes: WITH paid AS (SELECT id FROM orders WHERE paid) SELECT id FROM paid
void cte_only_body(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS001");
    if (rule == nullptr) {
        return;
    }
    const sql::Select* select = root_select(context.query);
    if (select == nullptr || !has_ctes(context.query) || select->prewhere != nullptr ||
        select->where != nullptr || has_grouping(*select) || has_joins(*select)) {
        context.collector.push(fault(*rule, context.model, std::nullopt));
    }
}

// Flags a terminal SELECT that does not read the last top-level CTE alone, or that computes
// anything on the way out. The last CTE then holds the model's whole result.
//   fails:  WITH a AS (...), b AS (...) SELECT * FROM a
//   passes: WITH a AS (...), b AS (...) SELECT id, name AS customer_name FROM b
void single_terminal_select(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS002");
    if (rule == nullptr || !has_ctes(context.query)) {
        return;
    }
    const sql::Select* terminal =
        select_reading_only(context.query, context.query.with->ctes.back().alias.text);
    if (terminal == nullptr) {
        context.collector.push(custom_fault_impl(context.model, *rule, std::nullopt,
                                                 "terminal SELECT must read from the final "
                                                 "top-level CTE",
                                                 std::nullopt));
        return;
    }
    // Reading the CTE alone already rules out joins.
    if (!carries_no_logic(*terminal)) {
        context.collector.push(custom_fault_impl(context.model, *rule, std::nullopt,
                                                 "terminal SELECT contains logic outside the "
                                                 "final CTE",
                                                 std::nullopt));
    }
}

// Flags dependency reads outside clean import CTEs: an import CTE reading several dependencies,
// placed after logic, or transforming what it reads; and a call repeated or made anywhere but
// in its own import CTE. Each upstream model then enters the query in one visible place.
//   fails:  WITH o AS (SELECT * FROM __ref('orders') WHERE paid) SELECT * FROM o
//   passes: WITH orders AS (SELECT * FROM __ref('orders')) SELECT * FROM orders
void dependency_import_ctes(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS101");
    if (rule == nullptr) {
        return;
    }
    for (const CteClassification& cte : context.classification.ctes) {
        const auto* dependency = std::get_if<DependencyCte>(&cte.kind);
        if (dependency == nullptr) {
            continue;
        }
        for (const ImportRejection rejection : dependency->rejections) {
            context.collector.push(custom_fault_impl(
                context.model, *rule, cte.position,
                text::fill(rejection_message(rejection), text::quoted(cte.name)), std::nullopt));
        }
    }
    if (!calls_match_import_ctes(context.classification)) {
        context.collector.push(custom_fault_impl(
            context.model, *rule, std::nullopt,
            "each __ref/__source must appear once in its own top-level import CTE", std::nullopt));
    }
}

// Flags a WITH clause anywhere below the top level: inside a CTE or a parenthesized branch of a
// set operation. One flat WITH list shows every step in order.
//   fails:  WITH a AS (WITH b AS (SELECT 1) SELECT * FROM b) SELECT * FROM a
//   passes: WITH b AS (SELECT 1), a AS (SELECT * FROM b) SELECT * FROM a
void nested_cte(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS301");
    if (rule == nullptr) {
        return;
    }
    const std::vector<const sql::Query*>& queries = context.all_queries();
    if (std::any_of(queries.begin() + 1, queries.end(),
                    [](const sql::Query* query) { return query->with != nullptr; })) {
        context.collector.push(fault(*rule, context.model, std::nullopt));
    }
}

// Flags WITH RECURSIVE at the top level: a recursion hides how many rows a model makes.
//   fails:  WITH RECURSIVE n AS (...) SELECT * FROM n
//   passes: WITH n AS (...) SELECT * FROM n
void recursive_cte(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS302");
    if (rule == nullptr || context.query.with == nullptr || !context.query.with->recursive) {
        return;
    }
    context.collector.push(fault(*rule, context.model, std::nullopt));
}

}  // namespace vesk::rules::_helpers::evaluation
