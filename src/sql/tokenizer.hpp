// The SQL tokenizer: turns any bytes into tokens (kind, byte range, line and column), dropping
// white space and comments. Keywords are recognised here, case-insensitively, so the parser
// compares small numbers instead of texts; a keyword token keeps its text as typed.
//
//   auto tokens = tokenize("select 1 -- one");  // Word(select) Number(1) End
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "sql/errors.hpp"
#include "sql/position.hpp"

namespace vesk::sql {

enum class TokenKind : std::uint8_t {
#define VESK_SQL_TOKEN(name, description) name,
#include "sql/token_kinds.def"
#undef VESK_SQL_TOKEN
};

// How an error message names a token of this kind ("end of input", "')'").
[[nodiscard]] std::string_view token_kind_description(TokenKind kind);

enum class Keyword : std::uint8_t {
    None,
#define VESK_SQL_KEYWORD(name, spelling, reservation) name,
#include "sql/keywords.def"
#undef VESK_SQL_KEYWORD
};

// The upper-case spelling; empty for Keyword::None.
[[nodiscard]] std::string_view keyword_spelling(Keyword keyword);
[[nodiscard]] bool is_reserved(Keyword keyword);
// The keyword spelled by `word` in any letter case, or Keyword::None.
[[nodiscard]] Keyword find_keyword(std::string_view word);

struct Token {
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::None;  // set for words only
    std::uint32_t begin = 0;          // byte range in the text
    std::uint32_t end = 0;
    Position position;

    [[nodiscard]] std::string_view text(std::string_view source) const {
        return source.substr(begin, end - begin);
    }
};

// The tokens of `text`, always closed by one End token. A string literal left unterminated makes
// the tokenizer try once more with a backslash escaping the next character inside string
// literals, as several warehouse dialects write 'It\'s'; that second reading is used when it
// succeeds.
[[nodiscard]] std::expected<std::vector<Token>, ParseError> tokenize(std::string_view text);

}  // namespace vesk::sql
