// Finds the next byte of a text that a JSON string literal must escape: the double quote, the
// backslash, or a control byte below 0x20. Text runs to megabytes of SQL with hardly anything to
// escape, so the bytes are tested 16 at a time where SSE2 is there, 8 at a time otherwise.
//
//   std::size_t at = find_escape(text, 0);  // text.size() when nothing needs escaping
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesk::json::_helpers {

[[nodiscard]] constexpr bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Marks, in the high bit of each byte, the bytes of the 64-bit word `w` that need escaping. A mark
// can be spurious only above a true one, so the word holds such a byte exactly when a mark is
// set, and on a little-endian machine the lowest mark is always exact.
[[nodiscard]] constexpr std::uint64_t escape_marks(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    const std::uint64_t marks =
        ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((w - ones * 0x20) & ~w);
    return marks & highs;
}

// The escape of a byte for which `needs_escape` holds: \" \\ \b \t \n \f \r by name, the other
// control bytes as \u00 and two lower-case hexadecimal digits.
[[nodiscard]] std::string_view escape_text(unsigned char c);

// Index of the first byte at or after `from` that needs escaping, or `text.size()`.
[[nodiscard]] std::size_t find_escape(std::string_view text, std::size_t from);

// The same answer from each way of scanning, so that tests can hold them against each other:
// one byte at a time, one 64-bit word at a time, and 16 bytes at a time (SSE2 only).
[[nodiscard]] std::size_t find_escape_bytes(std::string_view text, std::size_t from);
[[nodiscard]] std::size_t find_escape_words(std::string_view text, std::size_t from);
#if defined(__SSE2__)
[[nodiscard]] std::size_t find_escape_sse2(std::string_view text, std::size_t from);
#endif

}  // namespace vesk::json::_helpers
