#include "sql/_helpers/emitter.hpp"

namespace vesk::sql::_helpers {
namespace {

// Characters that continue a word, a number or a quoted token: two of them side by side would
// read as one token (x'a' becomes a hex literal, 1 2 becomes 12).
bool is_word_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '#' || u == '@' || u == '\'' || u == '"' || u == '`' || u >= 0x80;
}

// Characters of operators: two of them side by side could read as another operator or open a
// comment ("--", "/*").
bool is_operator_char(char c) {
    switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '<':
        case '>':
        case '=':
        case '!':
        case '|':
        case '&':
        case '^':
        case '~':
        case ':':
        case '?':
            return true;
        default:
            return false;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool would_merge(char last, char next) {
    return (is_word_char(last) && is_word_char(next)) ||
           (is_operator_char(last) && is_operator_char(next)) || (is_digit(last) && next == '.') ||
           (last == '.' && is_digit(next));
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
    if (!glued || would_merge(out_.back(), next)) {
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
}

}  // namespace vesk::sql::_helpers
