#include "sql/_helpers/emitter.hpp"

#include <array>
#include <cstdint>

namespace vesk::sql::_helpers {
namespace {

enum CharClass : std::uint8_t { kOther = 0, kWordChar = 1, kOperatorChar = 2, kDigit = 4 };

// Word characters continue a word, a number or a quoted token: two side by side would read as
// one token (x'a' becomes a hex literal, 1 2 becomes 12). Operator characters side by side
// could read as another operator or open a comment ("--", "/*", "<@").
constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || digit || c == '_' || c == '$' || c == '#' || c == '@' || c == '\'' ||
            c == '"' || c == '`' || c >= 0x80) {
            classes[c] |= kWordChar;
        }
        if (digit) {
            classes[c] |= kDigit;
        }
    }
    // "@" and "#" also start operators ("<@", "@>", "#>"), so they count on both sides.
    for (const char c : std::string_view("+-*/%<>=!|&^~:?@#")) {
        classes[static_cast<unsigned char>(c)] |= kOperatorChar;
    }
    return classes;
}();

// A digit before "." would make a number's fraction (1 .5), unless it ends a name: a dot right
// after a name is always a dot (x1.3d_views).
bool would_merge(char last, char next, bool after_name) {
    const std::uint8_t a = kClasses[static_cast<unsigned char>(last)];
    const std::uint8_t b = kClasses[static_cast<unsigned char>(next)];
    return (a & b & (kWordChar | kOperatorChar)) != 0 ||
           ((a & kDigit) != 0 && next == '.' && !after_name) || (last == '.' && (b & kDigit) != 0);
}

}  // namespace

Glue raw_token_glue(TokenKind kind) {
    switch (kind) {
        case TokenKind::LeftParen:
        case TokenKind::LeftBracket:
            return Glue::After;
        case TokenKind::RightParen:
        case TokenKind::RightBracket:
        case TokenKind::Comma:
            return Glue::Before;
        case TokenKind::Dot:
        case TokenKind::DoubleColon:
            return Glue::Both;
        default:
            return Glue::None;
    }
}

void Emitter::separate(char next, Glue glue) {
    if (out_.empty()) {
        return;
    }
    const bool glued = glue_next_ || glues_before(glue);
    if (!glued || would_merge(out_.back(), next, after_name_)) {
        out_ += ' ';
    }
}

void Emitter::emit(std::string_view text, Glue glue) {
    if (text.empty()) {
        return;
    }
    separate(text.front(), glue);
    out_ += text;
    glue_next_ = glues_after(glue);
    after_name_ = false;
    const char first = text.front();
    const char last = text.back();
    element_apart_ = last == '\'' || last == '}' || last == '?' || first == '$' || first == '.' ||
                     (first >= '0' && first <= '9');
}

void Emitter::emit_element(std::string_view number) {
    if (!element_apart_) {
        out_ += '.';
    } else {
        // Apart on both sides where the dot would end a number before it (1 . 0c).
        if (!out_.empty() && would_merge(out_.back(), '.', after_name_)) {
            out_ += ' ';
        }
        out_ += ". ";
    }
    out_ += number;
    glue_next_ = false;
    after_name_ = false;
    element_apart_ = false;
}

void Emitter::emit_upper(std::string_view text, Glue glue) {
    if (text.empty()) {
        return;
    }
    separate(text.front(), glue);
    for (const char c : text) {
        out_ += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    glue_next_ = glues_after(glue);
    after_name_ = false;
    element_apart_ = false;
}

}  // namespace vesk::sql::_helpers
