#include "text/trim.hpp"

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::text {

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const Decoded decoded = decode_utf8(text, start);
        if (!decoded.valid || !is_white_space(decoded.code_point)) {
            break;
        }
        start += decoded.length;
    }
    // UTF-8 cannot be decoded backwards safely around invalid bytes, so walk forward and
    // remember where the last non-white-space character ended.
    std::size_t end = start;
    for (std::size_t at = start; at < text.size();) {
        const Decoded decoded = decode_utf8(text, at);
        at += decoded.length;
        if (!decoded.valid || !is_white_space(decoded.code_point)) {
            end = at;
        }
    }
    return text.substr(start, end - start);
}

bool is_blank(std::string_view text) {
    return trim_white_space(text).empty();
}

}  // namespace vesk::text
