/*
 * Pins down the canonical JSON form used for identities: compact text, object keys sorted by bytes
 * at every depth, and array order kept. canonical_json and fingerprint accept either a json::Value
 * or a record with a json::Record field table. Writing a record directly must give the same text
 * as to_value, then sorted_value, then write_compact. fingerprint must equal sha256_hex of that
 * text, and fingerprint_bytes hashes a byte string as the JSON array of its decimal byte values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "digest/sha256.hpp"
#include "json/main.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

namespace {

namespace json = vesk::json;
using tolvi_policy::lifecycle::_helpers::canonical_json;
using tolvi_policy::lifecycle::_helpers::fingerprint;
using tolvi_policy::lifecycle::_helpers::fingerprint_bytes;
using tolvi_policy::lifecycle::_helpers::sorted_value;
using vesk::digest::sha256_hex;

// One table row holds a label for failure messages, the value to write and the exact text
// expected.
struct Case {
    std::string name;
    json::Value input;
    std::string expected;
};

// A small record of the test's own, written through its field table.
struct Point {
    std::int64_t y = 0;
    std::string label;
    std::vector<double> weights;
};

// Shaped like the records that identities are taken of: texts, a map of settings holding any
// JSON value, lists of records, optional values.
struct Shape {
    std::string text{};
    std::map<std::string, json::Value> settings{};
    std::vector<Point> points{};
    std::optional<json::Value> extra{};
    std::optional<std::string> note{};
    std::uint32_t count = 0;
};

}  // namespace

// Every field is defaulted or optional_defaulted, so a Shape with nothing set still converts. The
// fields are listed in unsorted order, so the record writer must reorder them to count, extra,
// note, points, settings, text.
template <>
struct vesk::json::Record<Shape> {
    static constexpr std::string_view name = "Shape";
    static constexpr auto fields = std::tuple{
        json::field("text", &Shape::text, json::defaulted),
        json::field("settings", &Shape::settings, json::defaulted),
        json::field("points", &Shape::points, json::defaulted),
        json::field("extra", &Shape::extra, json::optional_defaulted),
        json::field("note", &Shape::note, json::optional_defaulted),
        json::field("count", &Shape::count, json::defaulted),
    };
};

// Declared as y, label, weights, so the sorted output (label, weights, y) differs from the order
// of declaration.
template <>
struct vesk::json::Record<Point> {
    static constexpr std::string_view name = "Point";
    static constexpr auto fields = std::tuple{
        json::field("y", &Point::y, json::required),
        json::field("label", &Point::label, json::required),
        json::field("weights", &Point::weights, json::required),
    };
};

namespace {

TEST(CanonicalJsonTest, WritesCompactTextWithSortedKeys) {
    using json::Array;
    using json::Object;
    // Keys compare byte by byte. "B" (0x42) sorts before "a" (0x61), and "a_b" sorts before "ab"
    // because '_' is 0x5f and 'b' is 0x62. Among floats, 1e15 is still written in full with ".0",
    // 1e16 switches to exponent form, and -0.0 keeps its sign.
    const std::vector<Case> cases = {
        {"upper case sorts before lower case", Object{{"b", 1}, {"a", 2}, {"B", 3}},
         R"({"B":3,"a":2,"b":1})"},
        {"a proper prefix sorts first", Object{{"ab", 1}, {"a_b", 2}, {"a", 3}},
         R"({"a":3,"a_b":2,"ab":1})"},
        {"objects inside arrays inside objects",
         Object{{"z", Array{Object{{"y", true}, {"x", nullptr}}, Object{{"b", 1}, {"a", 0}}}},
                {"m", Object{{"d", "x"}, {"c", Array{}}}}},
         R"({"m":{"c":[],"d":"x"},"z":[{"x":null,"y":true},{"a":0,"b":1}]})"},
        {"array elements keep their order", Array{3, 1, 2}, "[3,1,2]"},
        {"raw utf-8, short escapes, hex escapes",
         Object{{"t", std::string("\xc3\xa9\t\x01/\"\\", 7)}}, R"({"t":"é\t\u0001/\"\\"})"},
        {"empty object", Object{}, "{}"},
        {"empty array", Array{}, "[]"},
        {"empty text", "", R"("")"},
        {"integers", Array{0, -7, std::uint64_t{18446744073709551615u}},
         "[0,-7,18446744073709551615]"},
        {"floats", Array{1.0, 0.00001, 1e15, 1e16, 1.5e-7, 0.0, -0.0},
         "[1.0,0.00001,1000000000000000.0,1e+16,1.5e-7,0.0,-0.0]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canonical_json(c.input), c.expected) << c.name;
        // sorted_value followed by write_compact must give the same text as canonical_json on
        // every row.
        EXPECT_EQ(json::write_compact(sorted_value(c.input)), c.expected) << c.name;
    }
}

TEST(CanonicalJsonTest, InsertionOrderDoesNotChangeTextOrFingerprint) {
    const json::Value first = json::Object{{"a", 1}, {"b", json::Object{{"d", 1}, {"c", 2}}}};
    const json::Value second = json::Object{{"b", json::Object{{"c", 2}, {"d", 1}}}, {"a", 1}};
    EXPECT_EQ(canonical_json(first), canonical_json(second));
    EXPECT_EQ(fingerprint(first), fingerprint(second));
    // The fingerprint is the hex SHA-256 of the sorted compact text, whichever order the keys were
    // inserted in.
    EXPECT_EQ(fingerprint(first), sha256_hex(R"({"a":1,"b":{"c":2,"d":1}})"));
}

// Point is written straight from its field table. Its keys still come out sorted, and -2 stays an
// integer.
TEST(CanonicalJsonTest, RecordsAreWrittenThroughTheirOwnWriter) {
    const Point point{.y = -2, .label = "p", .weights = {0.5}};
    EXPECT_EQ(canonical_json(point), R"({"label":"p","weights":[0.5],"y":-2})");
    EXPECT_EQ(fingerprint(point), sha256_hex(R"({"label":"p","weights":[0.5],"y":-2})"));
}

// Records are written straight into the text or the hash; what comes out must be the text of
// the record turned into a JSON value, sorted and written compactly.
TEST(CanonicalJsonTest, RecordsGiveTheTextOfTheirSortedValue) {
    // 700 points with labels of 0 to 8 characters produce many short pieces of output, enough to
    // fill the writer's buffer more than once.
    std::vector<Point> many_points;
    for (int i = 0; i < 700; ++i) {
        many_points.push_back({.y = -i,
                               .label = std::string(static_cast<std::size_t>(i % 9), 'p'),
                               .weights = {i * 0.25}});
    }
    // The smallest int64 is spelled -9223372036854775807 - 1 because 9223372036854775808 alone
    // does not fit in int64. 5e-324 is the smallest positive double. The explicit length 18 keeps
    // the embedded NUL byte in the text.
    const std::vector<std::pair<std::string, Shape>> cases = {
        {"empty", Shape{}},
        {"escapes, control bytes and unicode",
         Shape{.text = std::string("\"q\" \\ \t\n\x01\x1f\x7f\0/\xc3\xa9\xf0\x9f\x98\x80", 18),
               .note = "\r\b\f"}},
        {"settings holding objects with unsorted keys",
         Shape{.settings = {{"z", json::Object{{"b", 1},
                                               {"a", json::Object{{"d", json::Array{json::Object{
                                                                            {"y", 1}, {"x", 2}}}},
                                                                  {"c", nullptr}}}}},
                            {"A", json::Array{}},
                            {"m", json::Object{}},
                            {"\xc3\xa9", json::Object{{"ab", 0}, {"a_b", 1}, {"a", 2}, {"B", 3}}}},
               .extra = json::Value(json::Object{{"y", "\u00e9"}, {"x", json::Array{}}})}},
        {"numbers of every kind",
         Shape{.settings = {{"u", std::uint64_t{18446744073709551615u}},
                            {"i", std::int64_t{-9223372036854775807 - 1}},
                            {"f", json::Array{0.1, 1e15, 1e16, 1.5e-7, -0.0, 5e-324}},
                            {"b", json::Array{true, false, nullptr}}},
               .points = {{.y = -1, .label = "", .weights = {}}},
               .count = 4294967295u}},
        {"long text and more than a buffer of small pieces",
         Shape{.text = std::string(9000, 'x') + "\"" + std::string(5000, 'y'),
               .points = many_points,
               .extra = json::Value(nullptr)}},
    };
    for (const auto& [name, shape] : cases) {
        // The reference text goes through a json::Value. Each check after it reaches the same
        // text, or its hash, by another path.
        const std::string expected = json::write_compact(sorted_value(json::to_value(shape)));
        EXPECT_EQ(canonical_json(shape), expected) << name;
        EXPECT_EQ(canonical_json(json::to_value(shape)), expected) << name;
        EXPECT_EQ(fingerprint(shape), sha256_hex(expected)) << name;
    }
}

// For "ab" the hashed text is "[97,98]". Bytes are read unsigned, so 0xff becomes 255 and not a
// negative number.
TEST(FingerprintBytesTest, HashesTheJsonArrayOfDecimalByteValues) {
    struct BytesCase {
        std::string name;
        std::string bytes;
        std::string hashed_text;
    };
    const std::vector<BytesCase> cases = {
        {"empty list", "", "[]"},
        {"two letters", "ab", "[97,98]"},
        {"high and zero bytes", std::string("\xff\x00\n", 3), "[255,0,10]"},
    };
    for (const BytesCase& c : cases) {
        const std::string digest = fingerprint_bytes(c.bytes);
        EXPECT_EQ(digest, sha256_hex(c.hashed_text)) << c.name;
        // Each digest is 64 characters long, one hex digit for every 4 bits of a 32-byte hash.
        EXPECT_EQ(digest.size(), 64u) << c.name;
    }
}

TEST(FingerprintBytesTest, AgreesWithTheCanonicalArrayAcrossChunkBoundaries) {
    std::string bytes;
    json::Array values;
    // i * 37 mod 256 visits all 256 values because 37 is odd. The 40000 bytes check the byte hash
    // against the fingerprint of an explicit array at every internal chunk size.
    for (int i = 0; i < 40000; ++i) {
        const auto byte = static_cast<unsigned char>((i * 37) % 256);
        bytes += static_cast<char>(byte);
        values.emplace_back(static_cast<unsigned>(byte));
    }
    EXPECT_EQ(fingerprint_bytes(bytes), fingerprint(json::Value(values)));
}

}  // namespace
