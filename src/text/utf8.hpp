// UTF-8 decoding and encoding for texts that may hold any bytes, NUL included.
//
// Decoding follows the "maximal subpart" practice: an ill-formed sequence is consumed as the
// longest prefix that could still have begun a well-formed character (at least one byte), so a
// lossy decoder emits exactly one U+FFFD per such subpart.
//
//   for (std::size_t at = 0; at < bytes.size();) { auto d = decode_utf8(bytes, at); at += d.length;
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::text {

struct Decoded {
    char32_t code_point;  // U+FFFD when !valid
    std::size_t length;   // bytes consumed; >= 1 unless `at` is at or past the end
    bool valid;
};

// Decodes the character that starts at byte `at`. Past the end: {U+FFFD, 0, false}.
[[nodiscard]] Decoded decode_utf8(std::string_view bytes, std::size_t at);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point`; a surrogate or a value past U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The text with one U+FFFD in place of each maximal invalid subpart.
[[nodiscard]] std::string decode_lossy(std::string_view bytes);

}  // namespace vesk::text
