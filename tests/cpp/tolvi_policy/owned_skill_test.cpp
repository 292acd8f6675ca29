/*
 * Tests render_owned_skill, which appends an ownership marker line to generated skill text, and
 * skill_freshness, which classifies an existing text against an expected owner, identity and input
 * fingerprint. The render tests recompute the content fingerprint themselves. They clear that
 * field in the parsed marker, rebuild the text around the cleared marker and hash it with
 * fingerprint_bytes, so the stored hash covers the whole stamped text except its own value. The
 * freshness cases start from one rendered text and edit it to reach each state, from Missing and
 * Malformed through Unowned and Divergent to Stale and Fresh.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/_helpers/skills.hpp"
#include "tolvi_policy/lifecycle/main/render_owned_skill.hpp"
#include "tolvi_policy/lifecycle/main/skill_freshness.hpp"

namespace {

using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::render_owned_skill;
using tolvi_policy::lifecycle::skill_freshness;
using tolvi_policy::lifecycle::SkillFreshness;
using tolvi_policy::lifecycle::SkillOwnership;
using tolvi_policy::lifecycle::to_text;
using tolvi_policy::lifecycle::_helpers::fingerprint_bytes;
using tolvi_policy::lifecycle::_helpers::marker;
using tolvi_policy::lifecycle::_helpers::marker_prefix;
using tolvi_policy::lifecycle::_helpers::parse_marker;

// Every render in this file uses this owner and identity; only the input fingerprint varies
// between renders.
const std::string owner = "vantorel";
const std::string identity = "vantorel-vesk";

// Any render error is recorded as a test failure with its display text, not thrown. value_or("")
// then hands back an empty string, so the calling test can keep running and fail on its own
// checks.
std::string render(const std::string& content, const std::string& input = "in-1") {
    auto stamped = render_owned_skill(owner, identity, input, content);
    EXPECT_TRUE(stamped) << stamped.error().display();
    return stamped.value_or("");
}

// Replaces only the first occurrence of from. When from is absent, the failure is recorded with
// the missing text as its message.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Each case gives the exact text expected before the marker. A final line feed is added only when
// the content lacks one, and empty content becomes a lone "\n". A line with a blank before
// marker_prefix is ordinary content and does not count as a marker.
TEST(RenderOwnedSkillTest, StampsTheContentWithAFingerprintOfTheWholeText) {
    struct Case {
        std::string name;
        std::string content;
        // The stamped text is this, the marker line and a line feed.
        std::string before_marker;
    };
    const std::vector<Case> cases = {
        {"empty content", "", "\n"},
        {"no final line feed", "# Skill\nbody", "# Skill\nbody\n"},
        {"final line feed", "# Skill\nbody\n", "# Skill\nbody\n"},
        {"blanks only", "   ", "   \n"},
        {"blank before the prefix is an ordinary line", " " + std::string(marker_prefix),
         " " + std::string(marker_prefix) + "\n"},
    };
    for (const Case& c : cases) {
        const std::string stamped = render(c.content);
        ASSERT_TRUE(stamped.starts_with(c.before_marker)) << c.name;
        ASSERT_TRUE(stamped.ends_with("\n")) << c.name;
        // Cuts off the content part and the final line feed to leave the bare marker line. For "#
        // Skill\nbody", before_marker is 13 bytes, so the line is substr(13, size - 14).
        const std::string line =
            stamped.substr(c.before_marker.size(), stamped.size() - c.before_marker.size() - 1);

        // The marker is read back from the whole stamped text, so this also checks that the
        // rendered marker is the one parse_marker finds.
        const auto parsed = parse_marker(stamped);
        ASSERT_TRUE(parsed && parsed->ownership) << c.name;
        EXPECT_EQ(parsed->line, line) << c.name;
        const SkillOwnership& stamp = *parsed->ownership;
        EXPECT_EQ(stamp.owner, owner) << c.name;
        EXPECT_EQ(stamp.identity, identity) << c.name;
        EXPECT_EQ(stamp.input_fingerprint, "in-1") << c.name;

        // Recompute the fingerprint independently from the provisional text.
        SkillOwnership provisional = stamp;
        // With the fingerprint blanked, the marker matches the one that was hashed, so hashing
        // before_marker plus this marker plus "\n" must reproduce the stored value.
        provisional.content_fingerprint.clear();
        const std::string provisional_text = c.before_marker + *marker(provisional) + "\n";
        EXPECT_EQ(stamp.content_fingerprint, fingerprint_bytes(provisional_text)) << c.name;
        // The fingerprint must be exactly 64 lowercase hex digits. The upper-case case in the
        // freshness table shows that other spellings are not accepted.
        EXPECT_EQ(stamp.content_fingerprint.size(), 64u) << c.name;
        EXPECT_EQ(stamp.content_fingerprint.find_first_not_of("0123456789abcdef"),
                  std::string::npos)
            << c.name;
    }
}

// The inputs are checked for blanks first, using a notion of blank that covers the escaped
// non-ASCII character as well as ASCII spaces and tabs. The content is then checked for markers:
// any line starting with marker_prefix is refused, even a malformed one in the middle of the text.
// The last case shows that the blank check wins when both apply.
TEST(RenderOwnedSkillTest, RefusesBlankIdentitiesAndContentThatIsAlreadyMarked) {
    const std::string non_empty = "skill owner, identity, and input fingerprint must be non-empty";
    const std::string marked = "generated skill content already contains an ownership marker";
    struct Case {
        std::string name;
        std::string owner;
        std::string identity;
        std::string input;
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"blank owner", "  ", identity, "in", "body", non_empty},
        {"empty identity", owner, "", "in", "body", non_empty},
        {"unicode blank input", owner, identity, "\xe2\x80\x83\t", "body", non_empty},
        {"output of a render", owner, identity, "in", render("body"), marked},
        {"malformed marker line in the middle", owner, identity, "in",
         "a\n" + std::string(marker_prefix) + "junk\nb", marked},
        {"blank identity wins over a marked content", owner, " ", "in", render("body"), non_empty},
    };
    for (const Case& c : cases) {
        const auto stamped = render_owned_skill(c.owner, c.identity, c.input, c.content);
        ASSERT_FALSE(stamped) << c.name;
        // The error must be exactly InvalidInput carrying the message, and its display must show
        // that message alone with no prefix.
        EXPECT_EQ(stamped.error(), LifecycleError(LifecycleError::InvalidInput{c.expected}))
            << c.name;
        EXPECT_EQ(stamped.error().display(), c.expected) << c.name;
    }
}

TEST(SkillFreshnessTest, ClassifiesEveryState) {
    const std::string rendered = render("# Skill\nbody\n");
    const std::string line = parse_marker(rendered)->line;
    const SkillOwnership stamp = *parse_marker(rendered)->ownership;
    // Upper-cases the stamp's hex fingerprint to make the last case. The cast to unsigned char
    // keeps std::toupper defined for bytes above 127.
    const std::string upper_fingerprint = [&] {
        std::string upper = stamp.content_fingerprint;
        for (char& ch : upper) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        return upper;
    }();
    // The same record written with blanks and in declared rather than sorted key order.
    const std::string loose_line =
        std::string(marker_prefix) + R"( { "schema": 2, "owner": "vantorel", "identity": )" +
        R"("vantorel-vesk", "input_fingerprint": "in-1", "content_fingerprint": ")" +
        stamp.content_fingerprint + "\" } -->";
    // A schema-1 record with no owner field and a dummy content fingerprint; its expected result
    // is Unowned rather than Malformed or Divergent.
    const std::string legacy_line =
        std::string(marker_prefix) +
        R"({"content_fingerprint":"c","identity":"vantorel-vesk","input_fingerprint":"in-1",)" +
        R"("schema":1} -->)";

    struct Case {
        std::string name;
        std::optional<std::string> content;
        std::string owner;
        std::string identity;
        std::string input;
        SkillFreshness expected;
    };
    // Missing depends only on absent content, even when every expected value is blank. Malformed
    // covers text with zero markers or with two marker lines. Owner mismatch gives Unowned,
    // compared without trimming. Any byte change that breaks the fingerprint gives Divergent,
    // including CRLF line ends, an upper-case hash and hand edits that make the marker agree with
    // the expected values. Stale needs an intact text whose identity or input fingerprint differs
    // from the expected one.
    const std::vector<Case> cases = {
        {"same values", rendered, owner, identity, "in-1", SkillFreshness::Fresh},
        {"other input fingerprint", rendered, owner, identity, "in-2", SkillFreshness::Stale},
        {"other identity", rendered, owner, "other-tool", "in-1", SkillFreshness::Stale},
        {"other owner", rendered, "someone", identity, "in-1", SkillFreshness::Unowned},
        {"owner compared untrimmed", rendered, owner + " ", identity, "in-1",
         SkillFreshness::Unowned},
        {"no content", std::nullopt, owner, identity, "in-1", SkillFreshness::Missing},
        {"no content, blank values", std::nullopt, "", "", "", SkillFreshness::Missing},
        {"empty text", "", owner, identity, "in-1", SkillFreshness::Malformed},
        {"text without marker", "# Skill\n", owner, identity, "in-1", SkillFreshness::Malformed},
        {"two marker lines", rendered + line + "\n", owner, identity, "in-1",
         SkillFreshness::Malformed},
        {"byte added at the start", "x" + rendered, owner, identity, "in-1",
         SkillFreshness::Divergent},
        {"byte added at the end", rendered + "x", owner, identity, "in-1",
         SkillFreshness::Divergent},
        {"byte removed before the marker", replaced(rendered, "body", "bod"), owner, identity,
         "in-1", SkillFreshness::Divergent},
        {"final line feed removed", rendered.substr(0, rendered.size() - 1), owner, identity,
         "in-1", SkillFreshness::Divergent},
        {"input fingerprint edited by hand", replaced(rendered, "\"in-1\"", "\"in-2\""), owner,
         identity, "in-2", SkillFreshness::Divergent},
        {"identity edited by hand", replaced(rendered, "\"vantorel-vesk\"", "\"other-tool\""),
         owner, "other-tool", "in-1", SkillFreshness::Divergent},
        {"marker rewritten with blanks and other key order", replaced(rendered, line, loose_line),
         owner, identity, "in-1", SkillFreshness::Fresh},
        {"crlf line ends", "# Skill\r\nbody\r\n" + line + "\r\n", owner, identity, "in-1",
         SkillFreshness::Divergent},
        {"schema-1 marker", "# Skill\n" + legacy_line + "\n", owner, identity, "in-1",
         SkillFreshness::Unowned},
        {"marker text repeated later inside another line", rendered + "quote: " + line + "\n",
         owner, identity, "in-1", SkillFreshness::Divergent},
        {"fingerprint in upper case",
         replaced(rendered, stamp.content_fingerprint, upper_fingerprint), owner, identity, "in-1",
         SkillFreshness::Divergent},
    };
    for (const Case& c : cases) {
        // Turns the owned optional string into an optional view into the case's storage, which
        // outlives the call.
        const std::optional<std::string_view> content =
            c.content ? std::optional<std::string_view>(*c.content) : std::nullopt;
        // Comparing the to_text names makes a failure print readable state names.
        EXPECT_EQ(to_text(skill_freshness(content, c.owner, c.identity, c.input)),
                  to_text(c.expected))
            << c.name;
    }
}

// A genuine earlier render checked against a newer input fingerprint is Stale, and the same text
// checked against its own input is still Fresh.
TEST(SkillFreshnessTest, OnlyATextRenderedEarlierWithOtherValuesIsStale) {
    const std::string earlier = render("# Skill\n", "in-0");
    EXPECT_EQ(skill_freshness(earlier, owner, identity, "in-0"), SkillFreshness::Fresh);
    EXPECT_EQ(skill_freshness(earlier, owner, identity, "in-1"), SkillFreshness::Stale);
}

// Fixes the lower-case text that to_text gives for each freshness state.
TEST(SkillFreshnessTest, HostTextsAreTheLowerCaseNames) {
    EXPECT_EQ(to_text(SkillFreshness::Fresh), "fresh");
    EXPECT_EQ(to_text(SkillFreshness::Missing), "missing");
    EXPECT_EQ(to_text(SkillFreshness::Unowned), "unowned");
    EXPECT_EQ(to_text(SkillFreshness::Stale), "stale");
    EXPECT_EQ(to_text(SkillFreshness::Divergent), "divergent");
    EXPECT_EQ(to_text(SkillFreshness::Malformed), "malformed");
}

}  // namespace
