#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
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

}  // namespace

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
        EXPECT_EQ(json::write_compact(sorted_value(c.input)), c.expected) << c.name;
    }
}

TEST(CanonicalJsonTest, InsertionOrderDoesNotChangeTextOrFingerprint) {
    const json::Value first = json::Object{{"a", 1}, {"b", json::Object{{"d", 1}, {"c", 2}}}};
    const json::Value second = json::Object{{"b", json::Object{{"c", 2}, {"d", 1}}}, {"a", 1}};
    EXPECT_EQ(canonical_json(first), canonical_json(second));
    EXPECT_EQ(fingerprint(first), fingerprint(second));
    EXPECT_EQ(fingerprint(first), sha256_hex(R"({"a":1,"b":{"c":2,"d":1}})"));
}

TEST(CanonicalJsonTest, RecordsAreWrittenThroughTheirOwnWriter) {
    const Point point{.y = -2, .label = "p", .weights = {0.5}};
    EXPECT_EQ(canonical_json(point), R"({"label":"p","weights":[0.5],"y":-2})");
    EXPECT_EQ(fingerprint(point), sha256_hex(R"({"label":"p","weights":[0.5],"y":-2})"));
}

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
        EXPECT_EQ(digest.size(), 64u) << c.name;
    }
}

TEST(FingerprintBytesTest, AgreesWithTheCanonicalArrayAcrossChunkBoundaries) {
    std::string bytes;
    json::Array values;
    for (int i = 0; i < 40000; ++i) {
        const auto byte = static_cast<unsigned char>((i * 37) % 256);
        bytes += static_cast<char>(byte);
        values.emplace_back(static_cast<unsigned>(byte));
    }
    EXPECT_EQ(fingerprint_bytes(bytes), fingerprint(json::Value(values)));
}

}  // namespace
