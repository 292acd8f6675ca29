// Scans one JSON number, `-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?`, and classifies it: an
// integer in u64 range is unsigned, a negative one in i64 range signed, everything else (fraction,
// exponent, -0, beyond 64 bits) a correctly rounded double. Overflow to infinity is an error;
// underflow reads as zero. Never depends on the locale.
#pragma once

#include <cstdint>
#include <expected>

#include "json/_helpers/scan_error.hpp"

namespace vesk::json::_helpers {

enum class NumberKind { unsigned_integer, signed_integer, floating };

struct Number {
    NumberKind kind = NumberKind::unsigned_integer;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double d = 0.0;
};

// `p` stands on "-" or a digit; on success it stands after the number.
[[nodiscard]] std::expected<Number, ScanError> scan_number(const char* begin, const char*& p,
                                                           const char* end);

}  // namespace vesk::json::_helpers
