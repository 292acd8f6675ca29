/*
 * Checks how parsed TOML values convert into configuration types: `read_toml` into u32, strings,
 * lists and maps, `toml_to_json` into JSON values, and the text that `TomlError` renders. Each
 * source is parsed as `v = <source>` by `toml_value` and then converted. A successful read is
 * compared through its rendered value and a failed one through its error text: a message line,
 * plus an "in `a.b`" line when a key path is known. Most tests are case tables run in a loop, and
 * each failure carries the case name.
 */
#include "configuration/_helpers/toml_conversions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/writer.hpp"
#include "toml_helpers.hpp"

namespace vesk::configuration::_helpers {
namespace {

using testing::toml_value;

// Returns the error text of reading the source into a default `T`, or the marker "(read)" when the
// read succeeds, so a case that expects an error cannot pass by reading.
template <typename T>
std::string conversion_error(std::string_view source) {
    T out{};
    const auto read = read_toml(toml_value(source), out);
    return read ? std::string("(read)") : read.error().text();
}

// One row of a case table; `name` is attached to every failing expectation.
struct ConversionCase {
    std::string_view name;
    std::string_view source;
    std::string expected;  // error text, or the converted value's compact JSON
};

// Integers outside 0..4294967295 fail as "invalid value", and every float fails as "invalid type",
// even a whole one such as 2.0. NaN is shown as `NaN` and +inf as `inf`. A datetime is reported as
// a string.
TEST(TomlConversions, U32) {
    const ConversionCase cases[] = {
        {"zero", "0", "0"},
        {"largest", "4294967295", "4294967295"},
        {"hexadecimal", "0xff", "255"},
        {"one past the largest", "4294967296",
         "invalid value: integer `4294967296`, expected u32\n"},
        {"negative", "-1", "invalid value: integer `-1`, expected u32\n"},
        {"whole float", "2.0", "invalid type: floating point `2.0`, expected u32\n"},
        {"fraction", "1.5", "invalid type: floating point `1.5`, expected u32\n"},
        {"nan", "nan", "invalid type: floating point `NaN`, expected u32\n"},
        {"infinity", "+inf", "invalid type: floating point `inf`, expected u32\n"},
        {"negative infinity", "-inf", "invalid type: floating point `-inf`, expected u32\n"},
        {"string", "\"5\"", "invalid type: string \"5\", expected u32\n"},
        {"datetime described as a string", "1979-05-27T07:32:00Z",
         "invalid type: string \"1979-05-27T07:32:00Z\", expected u32\n"},
        {"boolean", "true", "invalid type: boolean `true`, expected u32\n"},
        {"array", "[1]", "invalid type: sequence, expected u32\n"},
        {"table", "{a = 1}", "invalid type: map, expected u32\n"},
    };
    for (const auto& c : cases) {
        std::uint32_t out = 0;
        const auto read = read_toml(toml_value(c.source), out);
        // A success is compared through `std::to_string`, so "0xff" must read as 255.
        EXPECT_EQ(read ? std::to_string(out) : read.error().text(), c.expected) << c.name;
    }
}

// Escapes are decoded (`\e` becomes byte 0x1b, `\x41` becomes "A"). Datetimes read into text in
// one written form: a `T` separator, a zero offset written `Z`, missing seconds filled in as
// `:00`, and fractional seconds kept.
TEST(TomlConversions, TextsAndDatetimes) {
    const ConversionCase cases[] = {
        {"basic string", "\"a\\tb\"", "a\tb"},
        {"escape shorthand", "\"\\e[0m\"", "\x1b[0m"},
        {"hex escape", "\"\\x41\"", "A"},
        {"offset date-time in UTC", "1979-05-27T07:32:00Z", "1979-05-27T07:32:00Z"},
        {"zero offset written Z", "1979-05-27T07:32:00-00:00", "1979-05-27T07:32:00Z"},
        {"offset", "1979-05-27T00:32:00.999999-07:00", "1979-05-27T00:32:00.999999-07:00"},
        {"space separator", "1979-05-27 07:32:00+05:30", "1979-05-27T07:32:00+05:30"},
        {"local date-time", "1979-05-27T07:32:00", "1979-05-27T07:32:00"},
        {"local date", "1979-05-27", "1979-05-27"},
        {"local time", "07:32:00.5", "07:32:00.5"},
        {"seconds may be left out", "07:32", "07:32:00"},
        {"integer", "1", "invalid type: integer `1`, expected a string\n"},
        {"array", "[\"x\"]", "invalid type: sequence, expected a string\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        const auto read = read_toml(toml_value(c.source), out);
        EXPECT_EQ(read ? out : read.error().text(), c.expected) << c.name;
    }
    // A string found where it does not belong is shown as a quoted literal with escapes.
    std::uint32_t number = 0;
    // The TOML literal decodes to a quote, a backslash and a newline, and the error message
    // escapes them again inside the quotes.
    const auto described = read_toml(toml_value("\"a\\\"b\\\\c\\n\""), number);
    EXPECT_EQ(described.error().text(), "invalid type: string \"a\\\"b\\\\c\\n\", expected u32\n");
}

TEST(TomlConversions, ListsAndMaps) {
    // A lone string is not taken as a one-element list.
    EXPECT_EQ(conversion_error<std::vector<std::string>>("\"staging\""),
              "invalid type: string \"staging\", expected a sequence\n");
    // The element's position is not part of the path.
    EXPECT_EQ(conversion_error<std::vector<std::string>>("[\"a\", 1]"),
              "invalid type: integer `1`, expected a string\n");
    // The extra parentheses keep the comma in the map's template arguments from splitting the
    // macro arguments.
    EXPECT_EQ((conversion_error<std::map<std::string, std::string>>("[]")),
              "invalid type: sequence, expected a map\n");
    // The first failing entry in key order, with its key on the path.
    EXPECT_EQ((conversion_error<std::map<std::string, std::string>>("{b = 1, a = 2, c = \"x\"}")),
              "invalid type: integer `2`, expected a string\nin `a`\n");
    // The outer map reads its entry `V`, whose value 5 is not the inner map it expects, so the
    // path names the outer key.
    EXPECT_EQ(
        (conversion_error<std::map<std::string, std::map<std::string, json::Value>>>("{V = 5}")),
        "invalid type: integer `5`, expected a map\nin `V`\n");

    // The keys come out in byte order, not source order: "Alpha" (uppercase 0x41) precedes "beta",
    // and "zeta" comes last.
    std::map<std::string, std::string> tokens;
    ASSERT_TRUE(read_toml(toml_value("{zeta = \"z\", Alpha = \"A\", beta = \"b\"}"), tokens));
    std::vector<std::string> keys;
    for (const auto& [key, value] : tokens) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

// JSON has no NaN or infinity, so those floats become null. Datetimes become JSON strings, and
// table keys are sorted by byte order at every level ("B", then "a", then "b").
TEST(TomlConversions, JsonValues) {
    const ConversionCase cases[] = {
        {"nan", "nan", "null"},
        {"infinities", "[inf, -inf]", "[null,null]"},
        {"float", "1.5", "1.5"},
        {"negative integer", "-3", "-3"},
        {"datetime", "1979-05-27", "\"1979-05-27\""},
        {"table keys in byte order", "{b = 1, a = {d = true, c = \"x\"}, B = []}",
         "{\"B\":[],\"a\":{\"c\":\"x\",\"d\":true},\"b\":1}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::write_compact(toml_to_json(toml_value(c.source))), c.expected) << c.name;
    }
}

// A non-empty path adds a second line joining the keys with dots.
TEST(TomlError, TextCarriesThePathOnASecondLine) {
    EXPECT_EQ((TomlError{"m", {}}).text(), "m\n");
    EXPECT_EQ((TomlError{"m", {"thresholds", "min_tests_per_model"}}).text(),
              "m\nin `thresholds.min_tests_per_model`\n");
    // `under_key` puts its key in front of the path, so wrapping with "b" and then with "a" gives
    // "a.b": the outermost call supplies the first part.
    const TomlRead nested = under_key(under_key(toml_fail("m"), "b"), "a");
    EXPECT_EQ(nested.error().text(), "m\nin `a.b`\n");
}

}  // namespace
}  // namespace vesk::configuration::_helpers
