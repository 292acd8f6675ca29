// Where a token or tree node starts in the SQL text: 1-based line and column, the column
// counting characters (not bytes) since the last line feed.
//
//   Position p = statement->position;  // {1, 1} for a query that opens the text
#pragma once

#include <cstdint>

namespace vesk::sql {

struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace vesk::sql
