/*
 * Checks the cache envelope, holding a schema number, an identity text and a stored value, as
 * written by canonical_json and read back by the JSON reader. Writing must sort keys at every
 * level whatever order fields are declared in, and a written envelope must read back equal to the
 * original. Reading is strict: unknown, repeated or missing keys, trailing text, wrong types and
 * out-of-range numbers all fail with a message that gives line and column.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/cache_models.hpp"

namespace {

// A small stored record of the test's own, declared in an order that is not sorted.
struct Note {
    // Declared with text before line, while the written output puts line first, which shows keys
    // are sorted rather than taken in declaration order.
    std::string text;
    std::uint64_t line = 0;
    // Defaulted equality lets the round trip compare the read envelope with the one written.
    bool operator==(const Note&) const = default;
};

}  // namespace

// Both fields are required, so a stored record lacking either fails to read.
template <>
struct vesk::json::Record<Note> {
    static constexpr std::string_view name = "Note";
    static constexpr auto fields = std::tuple{
        json::field("text", &Note::text, json::required),
        json::field("line", &Note::line, json::required),
    };
};

namespace {

using tolvi_policy::lifecycle::CacheEnvelope;
using tolvi_policy::lifecycle::_helpers::canonical_json;
using Envelope = CacheEnvelope<std::vector<Note>>;

TEST(CacheEnvelopeTest, IsWrittenCanonicallyAndReadsBack) {
    const Envelope envelope{
        .schema = 1, .identity = "abc", .value = {{"a\tb", 3}, {"caf\xc3\xa9", 0}}};
    const std::string text = canonical_json(envelope);
    EXPECT_EQ(text, R"({"identity":"abc","schema":1,"value":[{"line":3,"text":"a\tb"},)"
                    R"({"line":0,"text":"café"}]})");
    const auto read = vesk::json::read<Envelope>(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, envelope);
}

TEST(CacheEnvelopeTest, ReadsStrictly) {
    struct Case {
        std::string name;
        std::string text;
        // Empty when the text reads.
        std::string error;
        // Only the start of the message is pinned.
        bool prefix_only = false;
    };
    // Schema reads as an unsigned 32-bit number, so 4294967295 reads while 4294967296 and -1 fail,
    // and a schema other than 1 is not rejected by reading. The array form, with elements in field
    // order, also reads but must hold exactly three elements. An empty text reports column 0.
    const std::vector<Case> cases = {
        {"array form", R"([1,"id",[["t",2]]])", ""},
        {"other schema still reads", R"({"schema":2,"identity":"id","value":[]})", ""},
        {"largest 32-bit schema", R"({"schema":4294967295,"identity":"id","value":[]})", ""},
        {"extra key", R"({"schema":1,"identity":"id","value":[],"extra":0})",
         "unknown field `extra`, expected one of `schema`, `identity`, `value` at line 1 column "
         "46"},
        {"repeated key", R"({"schema":1,"identity":"id","identity":"x","value":[]})",
         "duplicate field `identity` at line 1 column 38"},
        {"missing key", R"({"schema":1,"value":[]})",
         "missing field `identity` at line 1 column 23"},
        {"trailing text", R"({"schema":1,"identity":"id","value":[]} x)",
         "trailing characters at line 1 column 41"},
        {"schema beyond 32 bits", R"({"schema":4294967296,"identity":"id","value":[]})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 20"},
        {"negative schema", R"({"schema":-1,"identity":"id","value":[]})",
         "invalid value: integer `-1`, expected u32 at line 1 column 12"},
        {"identity not a text", R"({"schema":1,"identity":7,"value":[]})",
         "invalid type: integer `7`, expected a string at line 1 column 24"},
        {"value not a list", R"({"schema":1,"identity":"id","value":{}})",
         "invalid type: map, expected a sequence at line 1 column 36"},
        {"bad stored record", R"({"schema":1,"identity":"id","value":[{"text":"t"}]})",
         "missing field `line` at line 1 column 49"},
        {"short array form", R"([1,"id"])",
         "invalid length 2, expected struct CacheEnvelope with 3 elements at line 1 column 8"},
        {"long array form", R"([1,"id",[],0])", "trailing characters at line 1 column 12"},
        {"not an object", "null",
         "invalid type: null, expected struct CacheEnvelope at line 1 column 4"},
        {"invalid utf-8", "{\"schema\":1,\"identity\":\"\xff\",\"value\":[]}",
         // Where the reader places a bad byte inside a text is the JSON layer's business.
         "invalid unicode code point at line 1 column ", true},
        {"empty file", "", "EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        const auto read = vesk::json::read<Envelope>(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(read) << c.name << ": " << read.error();
        } else {
            ASSERT_FALSE(read) << c.name;
            // For prefix_only rows only the leading part of the message, as long as the expected
            // text, is compared.
            EXPECT_EQ(c.prefix_only ? read.error().substr(0, c.error.size()) : read.error(),
                      c.error)
                << c.name;
        }
    }
}

}  // namespace
