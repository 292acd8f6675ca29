/*
 * Tests the skill ownership marker. marker serialises a SkillOwnership as canonical JSON between a
 * fixed prefix and suffix on one line. parse_marker finds the single well-formed marker line in a
 * text and tells a schema 2 record, which yields ownership, from a schema 1 legacy record, which
 * does not. append_marker and replace_last splice text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tolvi_policy/lifecycle/_helpers/skills.hpp"

namespace {

using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::SkillOwnership;
using tolvi_policy::lifecycle::_helpers::append_marker;
using tolvi_policy::lifecycle::_helpers::marker;
using tolvi_policy::lifecycle::_helpers::marker_prefix;
using tolvi_policy::lifecycle::_helpers::marker_suffix;
using tolvi_policy::lifecycle::_helpers::parse_marker;
using tolvi_policy::lifecycle::_helpers::replace_last;

// Copies of the exported prefix and suffix, so hand-built marker lines follow any change to them.
const std::string prefix(marker_prefix);
const std::string suffix(marker_suffix);

std::string line_of(const std::string& json) {
    return prefix + json + suffix;
}

// A schema 2 record with every text field set. Parsing it must give owner o, identity id, input
// fingerprint i and content fingerprint c. The legacy line below has no owner key and schema 1.
const std::string current_json =
    R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i","owner":"o","schema":2})";
const std::string current_line = line_of(current_json);
const std::string legacy_line =
    line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i","schema":1})");

TEST(SkillMarkerTest, WritesPrefixCanonicalRecordAndSuffix) {
    const SkillOwnership ownership{.schema = 2,
                                   .owner = "vantorel",
                                   .identity = "vantorel-vesk",
                                   .input_fingerprint = "i",
                                   .content_fingerprint = ""};
    // Keys are written sorted and without blanks, whatever the member order in SkillOwnership, and
    // an empty content fingerprint is written as an empty string.
    const auto line = marker(ownership);
    ASSERT_TRUE(line) << line.error().display();
    EXPECT_EQ(*line,
              "<!-- tolvi-policy-skill-owner: "
              R"({"content_fingerprint":"","identity":"vantorel-vesk","input_fingerprint":"i",)"
              R"("owner":"vantorel","schema":2})"
              " -->");

    // Texts with line feeds stay on one line, escaped inside the JSON.
    const auto escaped = marker({.schema = 2,
                                 .owner = "a\nb",
                                 .identity = "x",
                                 .input_fingerprint = "y",
                                 .content_fingerprint = ""});
    ASSERT_TRUE(escaped);
    // The line feed in owner is escaped inside the JSON string, so the marker never spans two
    // lines.
    EXPECT_EQ(escaped->find('\n'), std::string::npos);
}

TEST(SkillMarkerTest, RefusesFieldsThatAreNotUtf8) {
    // A byte that is not valid UTF-8 in any field makes marker fail with SerializationFailed
    // instead of writing a line.
    const auto line = marker({.schema = 2,
                              .owner = "o\xff",
                              .identity = "x",
                              .input_fingerprint = "y",
                              .content_fingerprint = ""});
    ASSERT_FALSE(line);
    EXPECT_TRUE(line.error().is<LifecycleError::SerializationFailed>()) << line.error().display();
}

// What parse_marker should find: no marker, a schema 2 record with ownership, or a schema 1 record
// without it.
enum class Found { nothing, current, legacy };

// `line` is compared only in the found cases; the nothing cases never read it.
struct ParseCase {
    std::string name;
    std::string text;
    Found expected;
    // The line returned when something is found.
    std::string line = {};
};

TEST(ParseMarkerTest, FindsTheSingleWellFormedMarker) {
    // 100000 nested '[' go past the JSON reader's nesting limit; the case expects no marker, not a
    // failure.
    const std::string deep(100000, '[');
    // The marker must be the only such line in the whole text, even inside a fenced block. It must
    // start exactly with the case-sensitive prefix and end exactly with the suffix, with no blank
    // outside them, and the prefix's trailing blank cannot double as the suffix's leading one.
    // Blanks between the JSON and prefix or suffix are allowed, and the returned line excludes its
    // line ending, so CRLF drops the \r.
    const std::vector<ParseCase> cases = {
        {"no marker", "# Skill\nbody\n", Found::nothing},
        {"empty text", "", Found::nothing},
        {"only marker", current_line, Found::current, current_line},
        {"not the last line", "a\n" + current_line + "\nmore\n", Found::current, current_line},
        {"crlf line ends", "a\r\n" + current_line + "\r\nb", Found::current, current_line},
        {"two identical markers", current_line + "\n" + current_line + "\n", Found::nothing},
        {"second marker inside a quoted example",
         current_line + "\n```\n" + current_line + "\n```\n", Found::nothing},
        {"blank before the prefix", " " + current_line, Found::nothing},
        {"prefix in other case", "<!-- TOLVI-policy-skill-owner: " + current_json + suffix,
         Found::nothing},
        {"suffix sharing the prefix blank", prefix + "-->", Found::nothing},
        {"prefix and suffix only", prefix + suffix, Found::nothing},
        {"blank after the suffix", current_line + " ", Found::nothing},
        {"blanks around the json", prefix + "  " + current_json + " \t" + suffix, Found::current,
         prefix + "  " + current_json + " \t" + suffix},
        {"keys in another order",
         line_of(R"({"schema":2,"owner":"o","input_fingerprint":"i","identity":"id",)"
                 R"("content_fingerprint":"c"})"),
         Found::current,
         line_of(R"({"schema":2,"owner":"o","input_fingerprint":"i","identity":"id",)"
                 R"("content_fingerprint":"c"})")},
        {"repeated key takes its last value",
         line_of(R"({"schema":7,"content_fingerprint":"c","identity":"id",)"
                 R"("input_fingerprint":"i","owner":"o","schema":2})"),
         Found::current,
         line_of(R"({"schema":7,"content_fingerprint":"c","identity":"id",)"
                 R"("input_fingerprint":"i","owner":"o","schema":2})")},
        {"two documents", prefix + current_json + current_json + suffix, Found::nothing},
        {"not json", line_of("{oops}"), Found::nothing},
        {"json array of the values", line_of(R"(["c","id","i","o",2])"), Found::nothing},
        {"schema missing",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o"})"),
         Found::nothing},
        {"schema 2.0",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":2.0})"),
         Found::nothing},
        {"schema as a string",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":"2"})"),
         Found::nothing},
        {"schema -1", line_of(R"({"schema":-1})"), Found::nothing},
        {"schema 2 to the 32nd", line_of(R"({"schema":4294967296})"), Found::nothing},
        {"schema 3",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":3})"),
         Found::nothing},
        {"schema 2 without owner",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("schema":2})"),
         Found::nothing},
        {"schema 2 with an extra key",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":2,"x":1})"),
         Found::nothing},
        {"schema 2 with a number for a text",
         line_of(R"({"content_fingerprint":"c","identity":1,"input_fingerprint":"i",)"
                 R"("owner":"o","schema":2})"),
         Found::nothing},
        {"schema 2 identity of one blank",
         line_of(R"({"content_fingerprint":"c","identity":" ","input_fingerprint":"i",)"
                 R"("owner":"o","schema":2})"),
         Found::nothing},
        {"schema 2 empty content fingerprint",
         line_of(R"({"content_fingerprint":"","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":2})"),
         Found::nothing},
        {"schema 1", legacy_line, Found::legacy, legacy_line},
        {"schema 1 identity of one blank is not trimmed",
         line_of(R"({"content_fingerprint":"c","identity":" ","input_fingerprint":"i",)"
                 R"("schema":1})"),
         Found::legacy,
         line_of(R"({"content_fingerprint":"c","identity":" ","input_fingerprint":"i",)"
                 R"("schema":1})")},
        {"schema 1 empty identity",
         line_of(R"({"content_fingerprint":"c","identity":"","input_fingerprint":"i",)"
                 R"("schema":1})"),
         Found::nothing},
        {"schema 1 carrying an owner",
         line_of(R"({"content_fingerprint":"c","identity":"id","input_fingerprint":"i",)"
                 R"("owner":"o","schema":1})"),
         Found::nothing},
        {"nesting beyond the reader's limit", line_of(deep), Found::nothing},
        {"invalid utf-8 inside the json",
         line_of("{\"content_fingerprint\":\"c\xff\",\"identity\":\"id\",\"input_fingerprint\":"
                 "\"i\",\"owner\":\"o\",\"schema\":2}"),
         Found::nothing},
        {"nul bytes around the marker", std::string("a\0b\n", 4) + current_line, Found::current,
         current_line},
    };
    // Schema must be the integer 1 or 2; 2.0, "2", -1, 4294967296 and 3 all fail. Schema 2 needs
    // exactly its five keys, all texts as strings, a non-blank identity and a non-empty content
    // fingerprint. Schema 1 forbids owner and needs a non-empty identity, which is not trimmed.
    // Keys may come in any order, and a repeated key keeps its last value, so schema 7 then 2
    // reads as 2.
    for (const ParseCase& c : cases) {
        const auto parsed = parse_marker(c.text);
        // Nothing cases `continue` past the line check; the two found cases break to it.
        switch (c.expected) {
            case Found::nothing:
                EXPECT_FALSE(parsed) << c.name;
                continue;
            case Found::current:
                ASSERT_TRUE(parsed) << c.name;
                ASSERT_TRUE(parsed->ownership) << c.name;
                // Only a schema 2 record yields ownership; every current case must decode to this
                // same record.
                EXPECT_EQ(*parsed->ownership, (SkillOwnership{.schema = 2,
                                                              .owner = "o",
                                                              .identity = "id",
                                                              .input_fingerprint = "i",
                                                              .content_fingerprint = "c"}))
                    << c.name;
                break;
            case Found::legacy:
                ASSERT_TRUE(parsed) << c.name;
                // Schema 1 is found, and its line returned, but it carries no ownership.
                EXPECT_FALSE(parsed->ownership) << c.name;
                break;
        }
        EXPECT_EQ(parsed->line, c.line) << c.name;
    }
}

TEST(SkillTextSplicingTest, AppendsTheMarkerOnItsOwnLine) {
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    };
    // append_marker adds a line feed when the content lacks a final one, then the marker and a
    // line feed. Empty content still gets the leading line feed. A final \r alone is not a line
    // end, so "abc\r" becomes "abc\r\nM\n".
    const std::vector<Case> cases = {
        {"empty content", "", "\nM\n"},
        {"no final line feed", "abc", "abc\nM\n"},
        {"final line feed", "abc\n", "abc\nM\n"},
        {"crlf is not a line feed at the end", "abc\r", "abc\r\nM\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(append_marker(c.content, "M"), c.expected) << c.name;
    }
}

TEST(SkillTextSplicingTest, ReplacesOnlyTheLastOccurrence) {
    // Only the last match is replaced. A match covering the whole text can be replaced by nothing,
    // and no match gives std::nullopt rather than the unchanged text.
    EXPECT_EQ(replace_last("xMyMz", "M", "N"), "xMyNz");
    EXPECT_EQ(replace_last("MM", "MM", ""), "");
    EXPECT_EQ(replace_last("abc", "d", "e"), std::nullopt);
}

}  // namespace
