// The shapes of SELECT that the structure checks and the import classification share: a
// SELECT that carries no logic, one that reads a single named table, and the clean import.
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"
#include "text/ascii.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// Only expression or aliased items whose expression is a bare or dotted name pass, so id, o.id and
// id AS key pass. Any wildcard fails.
bool is_plain_column(const sql::SelectItem& item) {
    if (item.kind != sql::SelectItemKind::Expression && item.kind != sql::SelectItemKind::Aliased) {
        return false;
    }
    return sql::node_cast<sql::Identifier>(item.expr) != nullptr ||
           sql::node_cast<sql::CompoundIdentifier>(item.expr) != nullptr;
}

// Matches SELECT * or SELECT o.* alone. SELECT *, id is not lone and then fails the per-item test,
// since wildcards are not plain columns.
bool is_lone_wildcard(std::span<const sql::SelectItem> projection) {
    return projection.size() == 1 && (projection[0].kind == sql::SelectItemKind::Wildcard ||
                                      projection[0].kind == sql::SelectItemKind::QualifiedWildcard);
}

// The only FROM relation of a SELECT that reads one entry without joins; null otherwise.
const sql::Node* only_relation(const sql::Select& select) {
    // FROM a, b and FROM a JOIN b both give null.
    if (select.from.size() != 1 || !select.from[0].joins.empty()) {
        return nullptr;
    }
    return select.from[0].relation;
}

}  // namespace

// ORDER BY and LIMIT live on the query, not the SELECT, and are not looked at here.
bool carries_no_logic(const sql::Select& select) {
    if (select.projection.empty() || select.prewhere != nullptr || select.where != nullptr ||
        select.having != nullptr || select.qualify != nullptr) {
        return false;
    }
    // A GROUP BY of the Expressions kind with no items counts as no grouping.
    if (select.group_by.kind == sql::GroupByKind::All ||
        (select.group_by.kind == sql::GroupByKind::Expressions && !select.group_by.items.empty())) {
        return false;
    }
    if (is_lone_wildcard(select.projection)) {
        return true;
    }
    for (const sql::SelectItem& item : select.projection) {
        if (!is_plain_column(item)) {
            return false;
        }
    }
    return true;
}

const sql::Select* select_reading_only(const sql::Query& query, std::string_view cte_name) {
    const sql::Select* select = root_select(query);
    if (select == nullptr) {
        return nullptr;
    }
    const auto* table = sql::node_cast<sql::TableRef>(only_relation(*select));
    // The rendered name must match cte_name exactly, with no case folding. A table-function call
    // never matches.
    if (table == nullptr || table->has_args || sql::render_name(table->name) != cte_name) {
        return nullptr;
    }
    return select;
}

// Matches only a call with arguments named __ref or __source, in any letter case. It returns a
// literal rather than a view of the lowercased local, whose storage ends with the call.
std::optional<std::string_view> dependency_name(const sql::Node& relation) {
    const auto* table = sql::node_cast<sql::TableRef>(&relation);
    if (table == nullptr || !table->has_args) {
        return std::nullopt;
    }
    const std::string name = text::ascii_lowercase(sql::render_name(table->name));
    if (name == "__ref") {
        return "__ref";
    }
    if (name == "__source") {
        return "__source";
    }
    return std::nullopt;
}

// SELECT * FROM __ref('orders') is a clean import. Adding a WHERE, a join, a second FROM entry, a
// WITH, ORDER BY or LIMIT makes it not one.
bool dependency_import(const sql::Query& query) {
    const sql::Select* select = root_select(query);
    if (select == nullptr) {
        return false;
    }
    const sql::Node* relation = only_relation(*select);
    if (relation == nullptr || !dependency_name(*relation)) {
        return false;
    }
    if (query.with != nullptr || !query.order_by.empty() || query.has_limit_clause()) {
        return false;
    }
    return carries_no_logic(*select);
}

}  // namespace vesk::rules::_helpers::evaluation
