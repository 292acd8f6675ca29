#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sql/tokenizer.hpp"

namespace vesk::sql {
namespace {

using namespace std::string_view_literals;

std::string_view kind_name(TokenKind kind) {
    switch (kind) {
#define VESK_SQL_TOKEN(name, description) \
    case TokenKind::name:                 \
        return #name;
#include "sql/token_kinds.def"
#undef VESK_SQL_TOKEN
    }
    return "?";
}

// The tokens as "Kind:text" joined by spaces, End left out.
std::string describe(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens) {
        return "error: " + tokens.error().message;
    }
    std::string out;
    for (const Token& token : *tokens) {
        if (token.kind == TokenKind::End) {
            break;
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += kind_name(token.kind);
        out += ':';
        out += token.text(text);
    }
    return out;
}

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

TEST(Tokenizer, TokenKindsAndTexts) {
    const Case cases[] = {
        {"numbers keep their text", "1 01 1.5 .5 5. 1e3 1E-3",
         "Number:1 Number:01 Number:1.5 Number:.5 Number:5. Number:1e3 Number:1E-3"},
        {"a sign is never part of a number", "-1", "Minus:- Number:1"},
        {"exponent needs digits", "1e", "error: invalid number literal '1e' at line 1, column 1"},
        {"doubled quotes stay inside one literal", "'''a'''", "String:'''a'''"},
        {"a backslash is an ordinary character", R"('a\_b' '\')", R"(String:'a\_b' String:'\')"},
        {"escaped strings honour backslashes", R"(E'a\'b' e'x')",
         R"(EscapedString:E'a\'b' EscapedString:e'x')"},
        {"prefixed literals", "U&'u' N'n' X'0f' B'01' R'\\d' n'x'",
         "UnicodeString:U&'u' NationalString:N'n' HexString:X'0f' BitString:B'01' "
         "RawString:R'\\d' NationalString:n'x'"},
        {"a prefix letter apart from the quote is a word", "e 'x'", "Word:e String:'x'"},
        {"dollar quotes", "$$a'b$$ $tag$x$$y$tag$",
         "DollarString:$$a'b$$ DollarString:$tag$x$$y$tag$"},
        {"placeholders", "? $1 :name", "Placeholder:? Placeholder:$1 Colon:: Word:name"},
        {"quoted identifiers", R"("a""b" `c`)",
         R"(QuotedIdentifier:"a""b" BacktickIdentifier:`c`)"},
        {"identifier characters", "_a #tmp @var a$b x1",
         "Word:_a Word:#tmp Word:@var Word:a$b Word:x1"},
        {"non-ASCII letters", "naïve 日本 Ωmega", "Word:naïve Word:日本 Word:Ωmega"},
        {"no-break space separates tokens", "a\u00A0b\u3000c", "Word:a Word:b Word:c"},
        {"comments vanish", "a -- x\n/* b /* nested */ c */ d", "Word:a Word:d"},
        {"comparison operators", "= == <> != < > <= >= <=>",
         "Equal:= DoubleEqual:== NotEqual:<> BangEqual:!= Less:< Greater:> LessEqual:<= "
         "GreaterEqual:>= Spaceship:<=>"},
        {"other operators", "|| | & ^ ~ << >> :: := => -> ->> #> #>> @> <@",
         "Concat:|| Pipe:| Ampersand:& Caret:^ Tilde:~ ShiftLeft:<< ShiftRight:>> "
         "DoubleColon::: ColonEquals::= FatArrow:=> Arrow:-> LongArrow:->> HashArrow:#> "
         "HashLongArrow:#>> AtArrow:@> ArrowAt:<@"},
        {"punctuation", "()[]{},;.",
         "LeftParen:( RightParen:) LeftBracket:[ RightBracket:] "
         "LeftBrace:{ RightBrace:} Comma:, Semicolon:; Dot:."},
        {"minus before a comment", "a-- b\n-c", "Word:a Minus:- Word:c"},
        {"regular-expression operators", "a~b ~* !~ !~*c",
         "Word:a Tilde:~ Word:b TildeStar:~* BangTilde:!~ BangTildeStar:!~* Word:c"},
        {"number literals in other bases", "0x1f 0B10 1_000 .5_5",
         "Number:0x1f Number:0B10 Number:1_000 Number:.5_5"},
        {"a dot touching a name selects an element", "t.1.2 (x).3 a .5 THEN.5",
         "Word:t Dot:. Number:1 Dot:. Number:2 LeftParen:( Word:x RightParen:) Dot:. Number:3 "
         "Word:a Number:.5 Word:THEN Number:.5"},
        {"// comments only where no operand precedes", "// x\nSELECT // y\n(a, // z\nb//c",
         "Word:SELECT LeftParen:( Word:a Comma:, Word:b Slash:/ Slash:/ Word:c"},
        {"NUL inside a literal is carried", "'a\0b'"sv, "String:'a\0b'"sv},
        {"invalid UTF-8 inside a literal is carried", "'\xFF'", "String:'\xFF'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.input), c.expected) << c.name;
    }
}

TEST(Tokenizer, KeywordsAreCaseInsensitiveAndKeepTheirText) {
    const std::string_view text = "SeLeCt select_x date";
    auto tokens = tokenize(text);
    ASSERT_TRUE(tokens.has_value());
    EXPECT_EQ((*tokens)[0].keyword, Keyword::Select);
    EXPECT_EQ((*tokens)[0].text(text), "SeLeCt");
    EXPECT_EQ((*tokens)[1].keyword, Keyword::None);
    EXPECT_EQ((*tokens)[2].keyword, Keyword::Date);
    EXPECT_FALSE(is_reserved(Keyword::Date));
    EXPECT_TRUE(is_reserved(Keyword::From));
    EXPECT_EQ(find_keyword("current_timestamp"), Keyword::CurrentTimestamp);
    EXPECT_EQ(keyword_spelling(Keyword::StraightJoin), "STRAIGHT_JOIN");
}

TEST(Tokenizer, LinesAndCharacterColumns) {
    // Columns count characters: "é" and "日" are one column each; a no-break space too.
    const std::string_view text = "é x\n  日本 /* a\nb */ y\u00A0z\n\t'multi\nline' w";
    auto tokens = tokenize(text);
    ASSERT_TRUE(tokens.has_value());
    struct Expected {
        std::string_view text;
        std::uint32_t line;
        std::uint32_t column;
    };
    const Expected expected[] = {
        {"é", 1, 1}, {"x", 1, 3}, {"日本", 2, 3}, {"y", 3, 6}, {"z", 3, 8}, {"'multi\nline'", 4, 2},
        {"w", 5, 7}, {"", 5, 8},
    };
    ASSERT_EQ(tokens->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ((*tokens)[i].text(text), expected[i].text) << i;
        EXPECT_EQ((*tokens)[i].position.line, expected[i].line) << expected[i].text;
        EXPECT_EQ((*tokens)[i].position.column, expected[i].column) << expected[i].text;
    }
}

TEST(Tokenizer, BackslashEscapesAreTheFallbackForUnterminatedStrings) {
    const Case cases[] = {
        {"standard reading wins when it works", R"('a\' 'b')", R"(String:'a\' String:'b')"},
        {"escaped quote read on the second pass", R"(select 'It\'s' x)",
         R"(Word:select String:'It\'s' Word:x)"},
        {"escaped backslash on the second pass", R"('a\\' 'b\'c')",
         R"(String:'a\\' String:'b\'c')"},
        {"prefixed literals follow the same rule", R"(N'It\'s')", R"(NationalString:N'It\'s')"},
        {"both readings fail", "select 'abc",
         "error: unterminated string literal at line 1, column 8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.input), c.expected) << c.name;
    }
}

// "#" keeps the operator and name readings it had and starts a comment everywhere else.
TEST(Tokenizer, HashIsAnOperatorANameOrAComment) {
    const Case cases[] = {
        {"JSON path operators, spaced or not", "a #> b #>> c (x)#>'x'",
         "Word:a HashArrow:#> Word:b HashLongArrow:#>> Word:c LeftParen:( Word:x RightParen:) "
         "HashArrow:#> String:'x'"},
        {"a # inside a word stays in it, one that begins an operator ends it", "a#b a#>>'x'",
         "Word:a#b Word:a HashLongArrow:#>> String:'x'"},
        {"operators glued to names and numbers", "payload#>'{a}' j#-'{a}' a##>b 1#>>2",
         "Word:payload HashArrow:#> String:'{a}' Word:j HashMinus:#- String:'{a}' Word:a# "
         "HashArrow:#> Word:b Number:1 HashLongArrow:#>> Number:2"},
        {"a # before an operator's # starts a comment", "x ##>> y\nz", "Word:x Word:z"},
        {"temporary table names", "from #tmp, ##global join #t1",
         "Word:from Word:#tmp Comma:, Word:##global Word:join Word:#t1"},
        {"#- after an operand is one token", "j #- '{a}' (x)#-1",
         "Word:j HashMinus:#- String:'{a}' LeftParen:( Word:x RightParen:) HashMinus:#- "
         "Number:1"},
        {"#- where no operand precedes is a comment", "select\n#----\nx", "Word:select Word:x"},
        {"a comment after an operand", "x # note\n, y #note2 z",
         "Word:x Comma:, Word:y Word:#note2 Word:z"},
        {"a directive at the start of the text", "#standardSQL\nselect 1", "Word:select Number:1"},
        {"a directive after ';'", "select 1;#legacySQL\nselect 2",
         "Word:select Number:1 Semicolon:; Word:select Number:2"},
        {"a lone # at the end", "x #", "Word:x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.input), c.expected) << c.name;
    }
}

// BigQuery's prefixed strings, names that begin with digits, and string literals continued on
// the next line.
TEST(Tokenizer, WarehouseLexicalForms) {
    const Case cases[] = {
        {"raw strings in either quote", R"(r"\d+" R'\w' r"a\"b")",
         R"(RawString:r"\d+" RawString:R'\w' RawString:r"a\"b")"},
        {"byte strings", R"(b"by\"te" B'01')", R"(BitString:b"by\"te" BitString:B'01')"},
        {"raw byte strings in any order and case", R"(rb'a' bR"b" Rb"c" BR'd')",
         R"(RawString:rb'a' RawString:bR"b" RawString:Rb"c" RawString:BR'd')"},
        {"other letters before a double quote are names", R"(x"a" e"b" rr"c")",
         R"(Word:x QuotedIdentifier:"a" Word:e QuotedIdentifier:"b" Word:rr QuotedIdentifier:"c")"},
        {"names led by digits", "1688_price 3d_views t.1d_x 1_000_x 7day",
         "Word:1688_price Word:3d_views Word:t Dot:. Word:1d_x Word:1_000_x Word:7day"},
        {"numbers stay numbers", "1e5 1.5e-3 0x1F 1_000 t.1 t.1.2",
         "Number:1e5 Number:1.5e-3 Number:0x1F Number:1_000 Word:t Dot:. Number:1 Word:t Dot:. "
         "Number:1 Dot:. Number:2"},
        {"a string continued on the next line", "'a'\n  'b' x", "String:'a'\n  'b' Word:x"},
        {"three pieces, national and escaped heads", "N'a'\n'b'\n'c' E'\\''\r\n'd'",
         "NationalString:N'a'\n'b'\n'c' EscapedString:E'\\''\r\n'd'"},
        {"no line break, no continuation", "'a' 'b'", "String:'a' String:'b'"},
        {"a comment between, no continuation", "'a' -- c\n'b'", "String:'a' String:'b'"},
        {"only a plain string continues", "'a'\nr'b' 'c'\nN'd'",
         "String:'a' RawString:r'b' String:'c' NationalString:N'd'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.input), c.expected) << c.name;
    }
}

TEST(Tokenizer, FailuresNameWhatAndWhere) {
    const Case cases[] = {
        {"unterminated block comment", "a /* b /* c */",
         "unterminated block comment at line 1, column 3"},
        {"unterminated quoted identifier", "a\n \"b",
         "unterminated quoted identifier at line 2, column 2"},
        {"unterminated dollar quote", "$x$ abc",
         "unterminated dollar-quoted string at line 1, column 1"},
        {"unterminated escaped string", R"(E'a\')",
         "unterminated string literal at line 1, column 1"},
        {"NUL outside a literal", "a\0b"sv, "unexpected character U+0000 at line 1, column 2"},
        {"stray backslash", "a \\ b", "unexpected character '\\' at line 1, column 3"},
        {"lone bang", "!a", "unexpected character '!' at line 1, column 1"},
        {"lone dollar", "$ 1", "unexpected character '$' at line 1, column 1"},
        {"invalid UTF-8", "ab \xC3(", "invalid UTF-8 at line 1, column 4"},
        {"a symbol that is not a letter", "a € b",
         "unexpected character U+20AC at line 1, column 3"},
        {"a number with a type letter", "select 100L",
         "invalid number literal '100L' at line 1, column 8"},
        {"a trailing digit separator", "1_", "invalid number literal '1_' at line 1, column 1"},
        {"a malformed exponent", "t.1e5x", "invalid number literal '1e5x' at line 1, column 3"},
        {"an unterminated raw string", "x r\"a\\\"",
         "unterminated string literal at line 1, column 3"},
        {"an unterminated continuation", "'a'\n'b",
         "unterminated string literal at line 2, column 1"},
    };
    for (const Case& c : cases) {
        auto tokens = tokenize(c.input);
        ASSERT_FALSE(tokens.has_value()) << c.name;
        EXPECT_EQ(tokens.error().message, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::sql
