// Syntax faults of the text reader: exact messages and positions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "records.hpp"

namespace json = vesk::json;

namespace {

using records::Case;

// Each input must be rejected with an exact message ending in "at line L column C", so the cases
// fix how positions are counted as well as the wording of each fault.
TEST(Reader, SyntaxFaultsReportMessageAndPosition) {
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"empty input", "", "EOF while parsing a value at line 1 column 0"},
        {"only whitespace", " \n ", "EOF while parsing a value at line 2 column 1"},
        {"bare word", "x", "expected value at line 1 column 1"},
        {"closing bracket", "]", "expected value at line 1 column 1"},
        {"cut literal", "nul", "EOF while parsing a value at line 1 column 3"},
        {"wrong literal", "nulx", "expected ident at line 1 column 4"},
        {"wrong literal true", "trUe", "expected ident at line 1 column 3"},
        {"second value", "1 2", "trailing characters at line 1 column 3"},
        {"after array", "[1]x", "trailing characters at line 1 column 4"},
        {"after object", "{\"a\":1}}", "trailing characters at line 1 column 8"},
        {"later line", "\"a\"\n]", "trailing characters at line 2 column 1"},
        {"columns count bytes", "\"\xc3\xa9\" x", "trailing characters at line 1 column 6"},
        {"line and column", "[\n\n  x]", "expected value at line 3 column 3"},
        {"array trailing comma", "[1,]", "trailing comma at line 1 column 4"},
        {"array missing comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"array cut", "[1", "EOF while parsing a list at line 1 column 2"},
        {"array cut after comma", "[1,", "EOF while parsing a list at line 1 column 3"},
        {"array leading comma", "[,1]", "expected value at line 1 column 2"},
        {"object missing colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"object trailing comma", "{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"object number key", "{1:2}", "key must be a string at line 1 column 2"},
        {"object key after comma", "{\"a\":1,2}", "key must be a string at line 1 column 8"},
        {"object missing comma", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"object cut after value", "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"object cut after key", "{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"object cut after colon", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"object cut after comma", "{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"object cut at start", "{", "EOF while parsing an object at line 1 column 1"},
        {"string cut", "\"abc", "EOF while parsing a string at line 1 column 4"},
        {"string cut in escape", "\"ab\\", "EOF while parsing a string at line 1 column 4"},
        {"unknown escape", "\"a\\x\"", "invalid escape at line 1 column 4"},
        {"short hex escape", "\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"bad hex digit", "\"\\u12G4\"", "invalid escape at line 1 column 7"},
        {"lone trailing surrogate", "\"\\uDC00\"",
         "lone leading surrogate in hex escape at line 1 column 7"},
        {"leading surrogate then quote", "\"\\uD800\"",
         "unexpected end of hex escape at line 1 column 8"},
        {"leading surrogate then other escape", "\"\\uD800\\n\"",
         "unexpected end of hex escape at line 1 column 9"},
        {"leading surrogate then non-trailing", "\"\\uD800\\u0041\"",
         "lone leading surrogate in hex escape at line 1 column 13"},
        {"leading surrogate at end", "\"\\uD800", "EOF while parsing a string at line 1 column 7"},
        {"raw control character", "\"a\x01\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"raw newline in string", "\"a\nb\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"invalid UTF-8", "[\"a\xff\"]", "invalid unicode code point at line 1 column 5"},
        {"overlong UTF-8", "\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},
        {"encoded surrogate", "\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
        {"invalid UTF-8 in key", "{\"\xfe\":1}", "invalid unicode code point at line 1 column 4"},
        {"leading zero", "01", "invalid number at line 1 column 2"},
        {"minus alone", "-", "EOF while parsing a value at line 1 column 1"},
        {"minus letter", "-a", "invalid number at line 1 column 2"},
        {"point at end", "1.", "EOF while parsing a value at line 1 column 2"},
        {"point letter", "1.a", "invalid number at line 1 column 3"},
        {"exponent at end", "1e", "EOF while parsing a value at line 1 column 2"},
        {"exponent sign at end", "1e+", "EOF while parsing a value at line 1 column 3"},
        {"exponent letter", "1ea", "invalid number at line 1 column 3"},
        {"plus sign", "+1", "expected value at line 1 column 1"},
        {"overflow", "1e400", "number out of range at line 1 column 5"},
        {"negative overflow", "[-1.8e308]", "number out of range at line 1 column 9"},
        {"NUL outside a string", "\0"sv, "expected value at line 1 column 1"},
    };
    for (const Case& c : cases) {
        // read_value converts to false on failure and carries the message in error().
        auto value = json::read_value(c.input);
        // An ASSERT here ends the whole test at the first input that reads, so the remaining cases
        // are not checked.
        ASSERT_FALSE(value) << c.name;
        EXPECT_EQ(value.error(), c.expected) << c.name;
    }
}

TEST(Reader, AcceptsStringsWithEscapesSurrogatesAndNul) {
    using namespace std::string_view_literals;
    // Views are enough here because every member points at a literal that lives for the whole
    // program.
    struct StringCase {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    // Raw strings keep the backslashes for the reader to decode. The "a\0b"sv expectation needs
    // the sv suffix, because a plain literal would end the view at the NUL and leave only "a".
    const StringCase cases[] = {
        {"plain", R"("abc")", "abc"},
        {"short escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"escaped NUL", R"("a\u0000b")", "a\0b"sv},
        {"escaped control character", "\"a\\u0001\"", "a\x01"},
        {"BMP escape", R"("\u00e9\u20AC")", "\xc3\xa9\xe2\x82\xac"},
        {"surrogate pair", R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {"raw UTF-8", "\"\xf0\x9f\x98\x80 \xc3\xa9\"", "\xf0\x9f\x98\x80 \xc3\xa9"},
        {"long plain run", "\"0123456789abcdef0123456789\"", "0123456789abcdef0123456789"},
        {"escape after long run", "\"0123456789abcdef\\n\"", "0123456789abcdef\n"},
    };
    for (const StringCase& c : cases) {
        // read<std::string> reads a single JSON string straight into a std::string.
        auto text = json::read<std::string>(c.input);
        // The error text goes into the failure output so that a rejected input shows why it was
        // rejected.
        ASSERT_TRUE(text) << c.name << ": " << text.error();
        EXPECT_EQ(*text, c.expected) << c.name;
    }
}

// The reader allows 127 open containers and fails on the 128th, reporting the column of the
// bracket that goes too deep.
TEST(Reader, NestingLimit) {
    const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(json::read_value(deepest_allowed));

    const std::string one_too_deep = std::string(128, '[') + std::string(128, ']');
    auto failed = json::read_value(one_too_deep);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "recursion limit exceeded at line 1 column 128");

    // Objects count toward the same limit. The 64 brackets, 384 spaces and `{"a":` bring the text
    // to byte 453, and the 63 further brackets make byte 516 the 128th open container.
    auto objects = json::read_value(std::string(64, '[') + std::string(64 * 6, ' ') +
                                    "{\"a\":" + std::string(63, '['));
    ASSERT_FALSE(objects);
    EXPECT_EQ(objects.error(), "recursion limit exceeded at line 1 column 516");

    // With 100000 brackets and no closing ones, the reader still stops at column 128 instead of
    // running on to the end, so depth is checked as each container opens.
    auto hostile = json::read_value(std::string(100000, '['));
    ASSERT_FALSE(hostile);
    EXPECT_EQ(hostile.error(), "recursion limit exceeded at line 1 column 128");

    // Reading into a typed target keeps the same limit and the same message as reading a Value.
    auto typed = json::read<std::vector<json::Value>>(std::string(100000, '['));
    ASSERT_FALSE(typed);
    EXPECT_EQ(typed.error(), "recursion limit exceeded at line 1 column 128");
}

TEST(Reader, ValueKeepsKindsOrderAndLastValueOfRepeatedKey) {
    // The key b repeats, and the written text keeps b in its first place with its last value. -0
    // comes back as the float -0.0 and 1.0 stays a float, so number kinds survive the round trip.
    auto value = json::read_value(R"({"b":1,"a":1.0,"b":-0,"c":[true,null,"x",-3]})");
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(json::write_compact(*value), R"({"b":-0.0,"a":1.0,"c":[true,null,"x",-3]})");
    // An unsigned integer and a float of equal magnitude are different Values.
    EXPECT_NE(json::Value(1u), json::Value(1.0));

    // Larger objects take the same rule.
    std::string text = "{";
    // Keys cycle through k0 to k24, so entries 25 to 39 overwrite k0 to k14 with their own numbers
    // (k0 ends as 25), and the final entry overwrites k3 with a string.
    for (int i = 0; i < 40; ++i) {
        text += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    }
    text += "\"k3\":\"last\"}";
    auto big = json::read_value(text);
    ASSERT_TRUE(big) << big.error();
    // as_object yields something that is dereferenced here to reach the Object, because the text
    // is known to hold one.
    const json::Object& object = *big->as_object();
    // Repeated keys add no entries: the 25 distinct keys stay in first-seen order and are indexed
    // by position.
    ASSERT_EQ(object.size(), 25u);
    EXPECT_EQ(object[0].key, "k0");
    EXPECT_EQ(*object[0].value.as_u64(), 25u);
    EXPECT_EQ(object[3].key, "k3");
    EXPECT_EQ(*object[3].value.as_string(), "last");
    // k24 appears only once, at i == 24, so it keeps the value 24.
    EXPECT_EQ(object[24].key, "k24");
    EXPECT_EQ(*object[24].value.as_u64(), 24u);
}

}  // namespace

namespace {

// The string scan works on whole blocks of bytes; every special byte must be found at every
// offset inside and across blocks.
TEST(Reader, StringScanAtEveryOffset) {
    // at moves the insertion point through all 40 positions of the run, so the piece lands both
    // inside a block and on each boundary between blocks.
    for (std::size_t at = 0; at < 40; ++at) {
        const std::string base(40, 'a');
        // with wraps the piece in a 40-byte run of 'a' split at at, so the piece starts at byte at
        // + 2, just after the opening quote.
        const auto with = [&](std::string_view piece) {
            return "\"" + base.substr(0, at) + std::string(piece) + base.substr(at) + "\"";
        };
        // at + 2 is the piece's own first byte, where a fault inside the piece is expected.
        const std::string column = " column " + std::to_string(at + 2);

        // A valid two-byte sequence must pass through whole, giving 40 letters plus 2 bytes.
        auto accented = json::read<std::string>(with("\xc3\xa9"));
        ASSERT_TRUE(accented) << at;
        EXPECT_EQ(accented->size(), 42u) << at;

        // The two-byte escape shrinks to a single newline at index at.
        auto escaped = json::read<std::string>(with("\\n"));
        ASSERT_TRUE(escaped) << at;
        EXPECT_EQ((*escaped)[at], '\n') << at;

        // An inner quote ends the string early, so the first leftover 'a' at column at + 3 is
        // trailing text.
        auto quote_inside = json::read_value(with("\""));
        ASSERT_FALSE(quote_inside) << at;
        EXPECT_EQ(quote_inside.error(),
                  "trailing characters at line 1 column " + std::to_string(at + 3))
            << at;

        // Only the column is checked here: a raw 0x1F must be caught at its own byte, at + 2.
        auto control = json::read_value(with("\x1f"));
        ASSERT_FALSE(control) << at;
        EXPECT_TRUE(control.error().ends_with(column)) << at << ": " << control.error();

        // A lone lead byte is reported at the closing quote of the 43-byte text, so the column is
        // 43 for every offset.
        auto invalid = json::read_value(with("\xc3"));
        ASSERT_FALSE(invalid) << at;
        EXPECT_EQ(invalid.error(), "invalid unicode code point at line 1 column 43") << at;

        // A continuation byte with no lead must be rejected; only the failure is checked, not its
        // message.
        auto stray = json::read_value(with("\xa9\xc3\xa9"));
        ASSERT_FALSE(stray) << at;
    }
}

}  // namespace
