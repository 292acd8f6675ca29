// The source side of a SELECT: which of its relations read a source, directly through
// __source(...) or through a CTE that cleanly imports one, and under which name.
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "text/ascii.hpp"

namespace vesk::rules::_helpers::evaluation {

// Collects the lowercased aliases of CTEs that cleanly import __source. CTEs that import __ref,
// and CTEs without a query, are skipped.
TextSet source_import_names(std::span<const sql::Cte> ctes) {
    TextSet names;
    for (const sql::Cte& cte : ctes) {
        if (cte.query == nullptr || !dependency_import(*cte.query)) {
            continue;
        }
        // A clean import reads exactly one relation.
        if (dependency_name(*root_select(*cte.query)->from[0].relation) == "__source") {
            // Lowercased so that source_relation_name matches import CTEs in any letter case.
            names.insert(text::ascii_lowercase(cte.alias.text));
        }
    }
    return names;
}

// A call counts when it is __source(...), and a plain table counts when its last name part,
// lowercased, is an import name. The result is the lowercased alias if there is one, else that
// last part: FROM src AS S, with src an import, gives s.
std::optional<std::string> source_relation_name(const sql::Node& relation,
                                                const TextSet& import_names) {
    const auto* table = sql::node_cast<sql::TableRef>(&relation);
    if (table == nullptr || table->name.empty()) {
        return std::nullopt;
    }
    std::string last = text::ascii_lowercase(table->name.back().text);
    const bool source =
        table->has_args ? dependency_name(relation) == "__source" : import_names.contains(last);
    if (!source) {
        return std::nullopt;
    }
    return table->alias ? text::ascii_lowercase(table->alias->name.text) : std::move(last);
}

// Every source relation, joined ones included, adds its name. single_source is set only for a
// SELECT that reads one entry without joins, and otherwise keeps SourceContext's default.
SourceContext select_source_context(const sql::Select& select, const TextSet& import_names) {
    SourceContext context;
    auto add = [&](const sql::Node* relation) -> bool {
        if (relation == nullptr) {
            return false;
        }
        std::optional<std::string> name = source_relation_name(*relation, import_names);
        if (!name) {
            return false;
        }
        context.source_relations.insert(std::move(*name));
        return true;
    };
    for (const sql::FromEntry& entry : select.from) {
        const bool entry_is_source = add(entry.relation);
        for (const sql::Join& join : entry.joins) {
            add(join.relation);
        }
        if (select.from.size() == 1 && entry.joins.empty()) {
            context.single_source = entry_is_source;
        }
    }
    return context;
}

}  // namespace vesk::rules::_helpers::evaluation
