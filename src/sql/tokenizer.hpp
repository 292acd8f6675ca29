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
#define VESK_SQL_KEYWORD(name, spelling, reservation, as_name) name,
#include "sql/keywords.def"
#undef VESK_SQL_KEYWORD
};

// The upper-case spelling; empty for Keyword::None.
[[nodiscard]] std::string_view keyword_spelling(Keyword keyword);
[[nodiscard]] bool is_reserved(Keyword keyword);
// Where a keyword may be a plain name; see keywords.def.
enum class AsName : std::uint8_t { Always, Column, ColumnSigned, Operand, Never };
[[nodiscard]] AsName keyword_as_name(Keyword keyword);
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

// The tokens of `text`, always closed by one End token. When the first reading fails and a string
// was left open or the text holds a backslash, the tokenizer tries once more with a backslash
// escaping the next character inside string literals, as several warehouse dialects write
// 'It\'s'; that second reading is used when it succeeds, and otherwise the first one's message.
//
// Comments are "-- ...", "/* ... */" (nested), and "// ..." and "# ..." to the end of the line.
// "//" starts a comment only where no operand comes before it: at the start of the text, after
// ";", "," or "(", or after a reserved keyword other than END, NULL, TRUE and FALSE. Elsewhere it
// is two "/" tokens, which no valid text contains, so no text that parsed before changes meaning.
//
// "#" starts a comment (BigQuery, MySQL) except where it begins an operator or a name:
// - "#>" and "#>>" are the JSON path operators, wherever they stand;
// - "#-" after an operand (where "//" would not start a comment) is one token, Postgres's
//   path-deleting operator, which no grammar rule reads: a query holding it fails to parse
//   rather than losing the rest of the line;
// - "#" directly followed by a letter, digit, '_', '#', '@' or '$' begins a name (#temp and
//   ##global of T-SQL; a#b), except at the start of a statement (the start of the text or after
//   ";"), where no name can stand: "#standardSQL" there is a comment;
// - a "#" that begins "#>", "#>>" or "#-" is never part of the name or number before it:
//   payload#>>'{a}' is payload, "#>>", '{a}'.
// Every other "#" starts a comment, after an operand too ("a # note"), so Postgres's "#"
// (bitwise exclusive or, written with a blank after it) is not read, as it was not before; a "#"
// standing alone used to be read as a name.
//
// A number is decimal (digits with single '_' between them, a fraction, an exponent), 0x
// hexadecimal or 0b binary, kept as written. A word that begins with digits and cannot be a
// number is a name (Spark, Hive, BigQuery, MySQL): 1688_price, 3d_views, t.1d_x; that is, a
// word that holds a letter and whose leading digits are followed by '_' or by a letter other
// than 'e' or 'E'. Other words
// joined to a number are an "invalid number literal", never a number and an alias: 1_, 1e5x,
// 0x1G, and a number with a type letter (100L, 1d, 2BD), which some warehouse reads as a number.
// A '.' directly after a name (not a reserved word), ')' or ']' is a dot even before a digit, so
// t.1 is t, '.', 1, while THEN.5 is THEN, .5; after a reserved word it is a dot only before a
// name led by digits (order.3d_views). Directly after such a dot a number has no fraction
// (t.1.2 is t, '.', 1, '.', 2), but one that starts with its own '.' keeps it (x..5 is x, '.', .5).
//
// Strings: '...' with '' for a quote; the prefixed E'..', N'..', X'..', B'..', R'..' and U&'..';
// and BigQuery's raw and byte strings r"..", b"..", rb'..' and br".." in any letter case, which
// always take backslash escapes (r"\d" keeps its backslash; b"a\"b" is one literal). A plain
// "..." stays a quoted name. A '...' that follows a string literal ('..', E'..', N'..') with
// only blanks holding a line break between them continues it (standard SQL): the two are one
// token, the blanks and line break included, so its text renders as written.
//
// Brackets: by default "[" and "]" are tokens of their own, for array literals and subscripts.
// With Brackets::Names every "[...]" is one BracketIdentifier instead, the name of T-SQL
// ([order id], "]]" inside standing for "]"), and no "[" token is made; a name that holds a
// quote, "$", "[", "--", "/*", "//" or a line break fails, since read the first way those would
// reach past its "]", and so does one that holds a ";" or parentheses or braces that do not pair
// up inside it ([a)], [f(x]), which read the first way would end a statement or a parenthesis
// elsewhere than the name does ([Amount (USD)] is a name). parse_sql reads a text the second
// way only when it does not parse the first way (see main.hpp).
enum class Brackets : std::uint8_t { Arrays, Names };

// Triple quotes: by default three quotes are read as doubled quotes ('''' is a string holding
// one quote, """a""" the name "a"). With Quotes::Tripled, ''' or """ (after a raw or byte
// prefix too: r'''..''', b"""..""") opens BigQuery's triple-quoted string, a String token
// (Raw or Bit with its prefix) that ends at the next three of the same quote, a backslash
// hiding the byte after it, and may hold line breaks and single quotes. parse_sql reads a text
// that way only when it does not parse the first way (see main.hpp).
enum class Quotes : std::uint8_t { Doubled, Tripled };

[[nodiscard]] std::expected<std::vector<Token>, ParseError> tokenize(
    std::string_view text, Brackets brackets = Brackets::Arrays, Quotes quotes = Quotes::Doubled);

// Whether the first reading of `text`, without backslash escapes in strings, succeeds; tokenize
// then keeps it and never reads the text with them.
[[nodiscard]] bool tokenizes_without_escapes(std::string_view text, Brackets brackets,
                                             Quotes quotes);

}  // namespace vesk::sql
