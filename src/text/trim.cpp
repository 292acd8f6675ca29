#include "text/trim.hpp"

#include <cstdint>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::text {

namespace {

constexpr bool is_continuation(char byte) {
    return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

// Length of the white-space character that ends text[0, end), or 0 when the text does not end
// in one. A byte outside 80..BF always starts a character, so the last character starts at the
// nearest such byte, at most three bytes back; it must decode as one valid character that
// reaches `end` exactly, otherwise the text ends in an invalid subpart, which is not white space.
std::size_t trailing_white_space_length(std::string_view text, std::size_t end) {
    std::size_t start = end;
    do {
        if (start == 0 || end - start == 4) {
            return 0;
        }
        --start;
    } while (is_continuation(text[start]));
    const Decoded decoded = decode_utf8(text.substr(0, end), start);
    if (!decoded.valid || start + decoded.length != end || !is_white_space(decoded.code_point)) {
        return 0;
    }
    return decoded.length;
}

std::size_t leading_white_space_end(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const Decoded decoded = decode_utf8(text, start);
        if (!decoded.valid || !is_white_space(decoded.code_point)) {
            break;
        }
        start += decoded.length;
    }
    return start;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    const std::size_t start = leading_white_space_end(text);
    std::size_t end = text.size();
    while (end > start) {
        const std::size_t length = trailing_white_space_length(text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(start, end - start);
}

bool is_blank(std::string_view text) {
    return leading_white_space_end(text) == text.size();
}

}  // namespace vesk::text
