// Where a fact sits in a model's SQL: a 1-based line and column, 64 bits wide, copied unchanged
// into faults. The parser's own positions are 32 bits; `widen` is the one place they grow.
//
//   Position at = widen(select.position);
#pragma once

#include <compare>
#include <cstdint>

#include "sql/position.hpp"

namespace vesk::rules::_helpers::evaluation {

struct Position {
    std::uint64_t line = 0;
    std::uint64_t column = 0;

    friend auto operator<=>(const Position&, const Position&) = default;
};

[[nodiscard]] constexpr Position widen(sql::Position position) {
    return {position.line, position.column};
}

}  // namespace vesk::rules::_helpers::evaluation
