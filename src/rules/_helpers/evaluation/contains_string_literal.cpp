// The Strings walk: stops at the first string literal below a start expression.
#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {

sql::WalkControl Strings::visit(const sql::Node& expression) {
    if (direct_string_literal(expression)) {
        found_ = true;
        return sql::WalkControl::Stop;
    }
    return sql::WalkControl::Continue;
}

bool contains_string_literal(const sql::Node& start) {
    Strings walk;
    sql::walk(start, walk);
    return walk.found();
}

}  // namespace vesk::rules::_helpers::evaluation
