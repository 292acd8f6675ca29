// The Columns walk: every column reference below a start expression.
#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {

sql::WalkControl Columns::visit(const sql::Node& expression) {
    if (std::optional<ColumnFact> column = direct_column(expression)) {
        found_.insert(std::move(*column));
    }
    return sql::WalkControl::Continue;
}

std::set<ColumnFact> column_facts(const sql::Node& start) {
    std::set<ColumnFact> found;
    Columns walk(found);
    sql::walk(start, walk);
    return found;
}

}  // namespace vesk::rules::_helpers::evaluation
