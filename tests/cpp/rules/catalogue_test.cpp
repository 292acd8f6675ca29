// The built-in catalogue: order, shared values, flags, and every text compared against an
// independent, hand-checked transcription of the rule table (fixtures/catalogue.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "json/main.hpp"
#include "rules/main.hpp"
#include "support/read_file.hpp"

namespace vesk::rules::_helpers {
namespace {

using test_support::read_file;

// The fixture is a separate transcription of the rule table, checked by hand; comparing the
// catalogue with it (and not with the code's own table) is what catches a mistyped text.
json::Value catalogue_fixture() {
    // VESK_SOURCE_DIR is joined to the relative path as one string literal, so the fixture is
    // found whatever directory the tests run from.
    const std::string text = read_file(VESK_SOURCE_DIR "/tests/cpp/rules/fixtures/catalogue.json");
    auto value = json::read_value(text);
    // ASSERT cannot be used in a function that returns a value. A read failure is therefore
    // recorded with EXPECT, and a default Value is returned instead.
    EXPECT_TRUE(value.has_value()) << (value ? "" : value.error());
    return value ? std::move(*value) : json::Value();
}

// Rule i of the catalogue, turned into a JSON value and written compactly, must equal entry i of
// the fixture's rules array written the same way. This checks both every text and the order.
TEST(Catalogue, MatchesTheHandCheckedTranscriptionRuleByRule) {
    const json::Value fixture = catalogue_fixture();
    const json::Object* root = fixture.as_object();
    ASSERT_NE(root, nullptr);
    const json::Value* fixture_rules = root->find("rules");
    ASSERT_NE(fixture_rules, nullptr);
    ASSERT_NE(fixture_rules->as_array(), nullptr);
    const auto rules = catalogue();
    // ASSERT here stops the loop from indexing past the end of the fixture array.
    ASSERT_EQ(fixture_rules->as_array()->size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(json::write_compact(json::to_value(rules[i])),
                  json::write_compact((*fixture_rules->as_array())[i]))
            << "rule " << i << " " << rules[i].code;
    }
}

// The written response must equal the whole fixture written compactly, version key included. The
// two checks after it pin the start and a remediation text with its escaped newlines.
TEST(Catalogue, WritesExactlyTheTranscribedResponse) {
    const auto written = catalogue_json();
    ASSERT_TRUE(written.has_value());
    // Compared as one flag: the rule-by-rule test above shows where a difference lies.
    EXPECT_TRUE(*written == json::write_compact(catalogue_fixture()));
    EXPECT_TRUE(written->starts_with(
        R"({"version":1,"rules":[{"code":"VTRVH001","family":"hygiene","slug":"named-enum-decisions","message":)"));
    EXPECT_NE(
        written->find(
            R"("remediation":"Add a SQL unit test that mocks each real import and asserts concrete transformed rows.\n\nFor example:\n\nTEST();\n)"),
        std::string::npos);
}

// Codes sort as plain strings: 44 rules from VTRVH001 to VTRVX201, with J002 before J101 and R503
// directly followed by S000.
TEST(Catalogue, ListsTheRulesInCodeOrder) {
    const auto rules = catalogue();
    ASSERT_EQ(rules.size(), 44U);
    EXPECT_EQ(rules.front().code, "VTRVH001");
    EXPECT_EQ(rules.back().code, "VTRVX201");
    EXPECT_TRUE(std::ranges::is_sorted(rules, {}, &models::RuleMetadata::code));
    // The lambda gives a rule's index, or the number of rules if the code is absent.
    const auto position = [&](std::string_view code) {
        return std::ranges::find(rules, code, &models::RuleMetadata::code) - rules.begin();
    };
    EXPECT_LT(position("VTRVJ002"), position("VTRVJ101"));
    EXPECT_EQ(position("VTRVR503") + 1, position("VTRVS000"));
}

// Every rule shares the fingerprint "0.78.0", is enabled by default and is not custom. Of the 44,
// 17 are project-wide and exactly one carries guidance.
TEST(Catalogue, SharesTheBuiltInValuesAndFlags) {
    const auto rules = catalogue();
    std::size_t project_wide = 0;
    std::size_t with_guidance = 0;
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.code);
        EXPECT_EQ(rule.implementation_fingerprint, "0.78.0");
        EXPECT_TRUE(rule.enabled_by_default);
        EXPECT_FALSE(rule.custom);
        project_wide += rule.project_wide ? 1 : 0;
        with_guidance += rule.guidance.has_value() ? 1 : 0;
    }
    EXPECT_EQ(project_wide, 17U);
    EXPECT_EQ(with_guidance, 1U);
}

// VTRVX002's remediation ends with its mutation check after a blank line and has no trailing
// newline, so that text appears both in guidance and in remediation. The sizes pin each text to
// its exact length.
TEST(Catalogue, MinimumTestsRuleCarriesItsGuidanceTwice) {
    const auto rules = catalogue();
    const auto rule = std::ranges::find(rules, "VTRVX002", &models::RuleMetadata::code);
    ASSERT_NE(rule, rules.end());
    ASSERT_TRUE(rule->guidance.has_value());
    const models::RuleGuidance& guidance = *rule->guidance;
    EXPECT_EQ(guidance.good_example.size(), 183U);
    EXPECT_EQ(guidance.anti_tautology.size(), 226U);
    EXPECT_EQ(guidance.mutation_check.size(), 132U);
    EXPECT_EQ(rule->remediation.size(), 633U);
    EXPECT_TRUE(rule->remediation.starts_with(
        "Add a SQL unit test that mocks each real import and asserts concrete transformed "
        "rows.\n\nFor example:\n\nTEST();\n"));
    EXPECT_TRUE(rule->remediation.ends_with("\n\n" + guidance.mutation_check));
    EXPECT_FALSE(rule->remediation.ends_with("\n"));
}

// find is case-sensitive, so only a lowercase "vesk" counts. Exactly three rules name it in their
// message.
TEST(Catalogue, SomeTextsNameTheEngine) {
    const auto rules = catalogue();
    for (const auto& rule : rules) {
        const bool named_in_message = rule.message.find("vesk") != std::string::npos;
        const bool expected =
            rule.code == "VTRVR001" || rule.code == "VTRVR301" || rule.code == "VTRVX201";
        EXPECT_EQ(named_in_message, expected) << rule.code;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers
