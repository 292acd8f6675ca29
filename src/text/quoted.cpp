#include "text/quoted.hpp"

#include <charconv>

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::text {

namespace {

bool is_printable(char32_t code_point) {
    switch (general_category(code_point)) {
        case GeneralCategory::Cc:
        case GeneralCategory::Cf:
        case GeneralCategory::Cs:
        case GeneralCategory::Co:
        case GeneralCategory::Cn:
        case GeneralCategory::Zl:
        case GeneralCategory::Zp:
            return false;
        case GeneralCategory::Zs:
            return code_point == U' ';
        default:
            return true;
    }
}

void append_code_point_escape(std::string& out, char32_t code_point) {
    char digits[8];
    const auto result = std::to_chars(std::begin(digits), std::end(digits),
                                      static_cast<unsigned long>(code_point), 16);
    out += "\\u{";
    out.append(digits, result.ptr);
    out += '}';
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII other than the two escaped characters is by far the common case.
        if (const char byte = text[at];
            byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\') {
            out += byte;
            ++at;
            continue;
        }
        // Reached for control bytes, the quote, the backslash and every byte of 0x80 and above;
        // the decode consumes one whole character or one maximal invalid subpart.
        const Decoded decoded = decode_utf8(text, at);
        const char32_t c = decoded.code_point;
        switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                // A Grapheme_Extend character is escaped even when it is printable, so it is shown
                // as a code point rather than combined with the character before it.
                if (!is_printable(c) || is_grapheme_extend(c)) {
                    append_code_point_escape(out, c);
                } else {
                    append_utf8(out, c);
                }
        }
        // Here at is inside the text, so decoded.length is at least one and the loop always
        // advances.
        at += decoded.length;
    }
    out += '"';
    return out;
}

}  // namespace vesk::text
