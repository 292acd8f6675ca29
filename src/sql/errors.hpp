// The one failure the SQL layer reports: a lower-case message that already ends with the line
// and column it is about, plus that position for callers that want it as numbers.
//
//   "expected an expression, found ')' at line 3, column 7"
#pragma once

#include <string>

#include "sql/position.hpp"

namespace vesk::sql {

struct ParseError {
    std::string message;
    Position position;
};

}  // namespace vesk::sql
