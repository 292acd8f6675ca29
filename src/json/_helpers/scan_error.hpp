// A fault found while scanning one token: the message and the byte offset whose line and column
// the reader reports.
#pragma once

#include <cstddef>
#include <string_view>

namespace vesk::json::_helpers {

struct ScanError {
    std::string_view message;
    std::size_t offset;
};

// A fault at the byte being looked at reports that byte's 1-based column (its offset plus one),
// or the text's length at its end; a fault after consuming reports the consumed length.
[[nodiscard]] inline ScanError at_peek(std::string_view message, const char* begin, const char* p,
                                       const char* end) {
    const auto offset = static_cast<std::size_t>(p - begin);
    return ScanError{message, p < end ? offset + 1 : offset};
}

[[nodiscard]] inline ScanError at_consumed(std::string_view message, const char* begin,
                                           const char* p) {
    return ScanError{message, static_cast<std::size_t>(p - begin)};
}

}  // namespace vesk::json::_helpers
