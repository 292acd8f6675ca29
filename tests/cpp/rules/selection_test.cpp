// Merging custom rules into the catalogue and selecting rules with `select` and `ignore`,
// including the coverage rule that a selected custom rule brings along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/_helpers/catalogue.hpp"
#include "rules/main.hpp"

namespace vesk::rules::_helpers {
namespace {

using Texts = std::vector<std::string>;

// Only the code and the default-enabled flag vary, so the rules built here differ in nothing else;
// source, owner and project_wide keep their defaults.
models::CustomRule custom_rule(std::string code, bool enabled_by_default = false) {
    models::CustomRule rule;
    rule.code = std::move(code);
    rule.family = "custom";
    rule.slug = "no-magic";
    rule.message = "custom message";
    rule.remediation = "custom remediation";
    rule.enabled_by_default = enabled_by_default;
    rule.implementation_fingerprint = "1.2.3";
    return rule;
}

// The ten structure-family codes in catalogue order, which is exactly what the prefix "VTRVS"
// selects.
const Texts structure_codes{"VTRVS000", "VTRVS001", "VTRVS002", "VTRVS101", "VTRVS201",
                            "VTRVS202", "VTRVS301", "VTRVS302", "VTRVS401", "VTRVS501"};

// The selected codes, or the failure message as the only element.
Texts selected_codes(const std::vector<models::CustomRule>& custom, const Texts& select_entries,
                     const Texts& ignore_entries) {
    // A failure is returned as the list's only element, so failure tables can compare against
    // Texts{message}.
    auto rules = with_custom(custom);
    if (!rules) {
        return {rules.error()};
    }
    // The selection holds pointers into *rules, which stays alive as a local until the codes are
    // copied out.
    auto selection = select(*rules, select_entries, ignore_entries);
    if (!selection) {
        return {selection.error()};
    }
    Texts codes;
    for (const models::RuleMetadata* rule : *selection) {
        codes.push_back(rule->code);
    }
    return codes;
}

// Custom rules are placed after the 44 built-in rules and sorted by code, not by input order:
// XVTRVA001 lands at 44 and XVTRVB002 at 45, although B was given first.
TEST(WithCustom, AppendsCustomRulesAfterTheBuiltInOnesInCodeOrder) {
    auto merged_custom = custom_rule("XVTRVB002", true);
    merged_custom.source = "rules/no_magic.py";
    merged_custom.owner = "data-platform";
    merged_custom.project_wide = true;
    const auto rules = with_custom({{merged_custom, custom_rule("XVTRVA001")}});
    ASSERT_TRUE(rules.has_value()) << rules.error();
    ASSERT_EQ(rules->size(), 46U);
    EXPECT_EQ((*rules)[43].code, "VTRVX201");
    EXPECT_EQ((*rules)[44].code, "XVTRVA001");
    // The merged entry has custom set, no guidance, and the enabled and project-wide flags of the
    // custom rule.
    const models::RuleMetadata expected{
        .code = "XVTRVB002",
        .family = "custom",
        .slug = "no-magic",
        .message = "custom message",
        .remediation = "custom remediation",
        .guidance = std::nullopt,
        .implementation_fingerprint = "1.2.3",
        .enabled_by_default = true,
        .project_wide = true,
        .custom = true,
    };
    EXPECT_EQ((*rules)[45], expected);
}

// A custom code must be XVTRV, one upper-case letter and exactly three digits. The first bad code
// in input order is reported. Duplicates are reported by their smallest code, and only after every
// code has passed the code check.
TEST(WithCustom, RefusesCodesOutsideTheCustomNamespaceAndDuplicates) {
    struct Case {
        std::string name;
        std::vector<models::CustomRule> custom;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"built-in code", {custom_rule("VTRVS001")}, "invalid vesk rule code: VTRVS001"},
        {"unknown built-in code", {custom_rule("VTRVS999")}, "invalid vesk rule code: VTRVS999"},
        {"two digits", {custom_rule("XVTRVA01")}, "invalid vesk rule code: XVTRVA01"},
        {"lower-case letter", {custom_rule("XVTRVa001")}, "invalid vesk rule code: XVTRVa001"},
        {"trailing text", {custom_rule("XVTRVA0011")}, "invalid vesk rule code: XVTRVA0011"},
        {"first bad rule reported",
         {custom_rule("XVTRVA001"), custom_rule("XVTRV"), custom_rule("VTRVS001")},
         "invalid vesk rule code: XVTRV"},
        {"duplicate",
         {custom_rule("XVTRVB002"), custom_rule("XVTRVB002")},
         "duplicate vesk rule codes: XVTRVB002"},
        {"smallest duplicate reported",
         {custom_rule("XVTRVC003"), custom_rule("XVTRVB002"), custom_rule("XVTRVC003"),
          custom_rule("XVTRVB002")},
         "duplicate vesk rule codes: XVTRVB002"},
        {"code check before duplicates",
         {custom_rule("XVTRVB002"), custom_rule("XVTRVB002"), custom_rule("VTRVS001")},
         "invalid vesk rule code: VTRVS001"},
    };
    for (const Case& c : cases) {
        const auto rules = with_custom(c.custom);
        ASSERT_FALSE(rules.has_value()) << c.name;
        EXPECT_EQ(rules.error(), c.expected) << c.name;
    }
}

// Selection rules: an empty select selects nothing, and a code matched twice is listed once.
// Ignore removes by prefix, and ignoring an unselected rule is no error. A prefix selects a custom
// rule only when it is enabled by default. Output follows catalogue order.
TEST(Select, ResolvesSelectAndIgnoreEntries) {
    const auto disabled = custom_rule("XVTRVA001");
    const auto enabled = custom_rule("XVTRVA001", true);
    struct Case {
        std::string name;
        std::vector<models::CustomRule> custom;
        Texts select_entries;
        Texts ignore_entries;
        Texts expected;
    };
    // Coverage: selecting a custom rule adds VTRVX201 even when that rule is itself ignored, and
    // ignoring VTRVX201 by code or prefix drops it but keeps the custom rule. Selecting built-in
    // rules alone adds no coverage, and coverage already selected is not listed twice.
    const std::vector<Case> cases{
        {"empty select selects nothing", {enabled}, {}, {}, {}},
        {"prefix selects its family", {}, {"VTRVS"}, {}, structure_codes},
        {"prefix and exact code do not repeat", {}, {"VTRVS", "VTRVS001"}, {}, structure_codes},
        {"namespace prefix selects every built-in",
         {},
         {"V"},
         {"VTRVH", "VTRVJ", "VTRVL", "VTRVN", "VTRVR", "VTRVT", "VTRVX"},
         structure_codes},
        {"ignore removes by prefix",
         {},
         {"VTRVS"},
         {"VTRVS0", "VTRVS1", "VTRVS2", "VTRVS3"},
         {"VTRVS401", "VTRVS501"}},
        {"ignore of an unselected rule is fine", {}, {"VTRVS000"}, {"VTRVX"}, {"VTRVS000"}},
        {"exact code selects a disabled custom rule with coverage",
         {disabled},
         {"XVTRVA001"},
         {},
         {"VTRVX201", "XVTRVA001"}},
        {"ignoring coverage keeps the custom rule",
         {disabled},
         {"XVTRVA001"},
         {"VTRVX201"},
         {"XVTRVA001"}},
        {"ignoring coverage by prefix", {disabled}, {"XVTRVA001"}, {"VTRVX2"}, {"XVTRVA001"}},
        {"ignored custom rule still brings coverage",
         {disabled},
         {"XVTRVA001"},
         {"XVTRVA001"},
         {"VTRVX201"}},
        {"prefix does not select a disabled custom rule", {disabled}, {"XVTRV"}, {}, {}},
        {"prefix selects an enabled custom rule",
         {enabled},
         {"XVTRV"},
         {},
         {"VTRVX201", "XVTRVA001"}},
        {"coverage already listed is not added twice",
         {disabled},
         {"VTRVX201", "XVTRVA001"},
         {},
         {"VTRVX201", "XVTRVA001"}},
        {"coverage listed by prefix is still added",
         {disabled},
         {"VTRVX2", "XVTRVA001"},
         {},
         {"VTRVX201", "XVTRVA001"}},
        {"built-in selection alone adds no coverage",
         {enabled},
         {"VTRVX"},
         {},
         {"VTRVX001", "VTRVX002", "VTRVX201"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selected_codes(c.custom, c.select_entries, c.ignore_entries), c.expected)
            << c.name;
    }
}

// Every code the custom namespace can hold, off by default, each named by its exact code in
// the reverse order: the selection is the coverage rule and the named rules, in code order.
TEST(Select, EveryCustomCodeNamedExactly) {
    std::vector<models::CustomRule> custom;
    Texts codes;
    // 26 letters times 1000 numbers gives 26000 codes, from XVTRVA000 to XVTRVZ999, generated in
    // code order.
    for (char family = 'A'; family <= 'Z'; ++family) {
        for (int number = 0; number < 1000; ++number) {
            // Adding 1000 and dropping the first digit pads to three digits: 7 becomes "1007",
            // then "007".
            const std::string digits = std::to_string(1000 + number).substr(1);
            codes.push_back(std::string("XVTRV") + family + digits);
            custom.push_back(custom_rule(codes.back()));
        }
    }
    const Texts reversed(codes.rbegin(), codes.rend());
    Texts odd;
    Texts even;
    // Even indices (0, 2, ...) go to even and odd indices to odd; ignoring all odd codes leaves
    // the even ones, and 585 puts the coverage rule in front of them.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        (i % 2 == 0 ? even : odd).push_back(codes[i]);
    }
    even.insert(even.begin(), "VTRVX201");

    Texts all{"VTRVX201"};
    all.insert(all.end(), codes.begin(), codes.end());
    // The reversed select list still comes back as coverage followed by every code in ascending
    // order.
    EXPECT_EQ(selected_codes(custom, reversed, {}), all);
    EXPECT_EQ(selected_codes(custom, reversed, odd), even);
}

// The first selector that is malformed or matches nothing is reported. All select entries are
// checked before any ignore entry, so the bad ignore "bad" is never reached once VTRVQ fails. An
// empty selector is malformed, and the message ends right after the colon.
TEST(Select, WordsPolicyFailures) {
    struct Case {
        std::string name;
        Texts select_entries;
        Texts ignore_entries;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"unmatched ignore with empty select",
         {},
         {"VTRVQ"},
         "vesk rule selector matches no rules: VTRVQ"},
        {"unmatched select",
         {"VTRVS", "VTRVS999"},
         {},
         "vesk rule selector matches no rules: VTRVS999"},
        {"unmatched custom selector",
         {"XVTRVA"},
         {},
         "vesk rule selector matches no rules: XVTRVA"},
        {"malformed select", {"VTRVS0000"}, {}, "malformed vesk rule selector: VTRVS0000"},
        {"malformed ignore", {"VTRVS"}, {"vtrvs"}, "malformed vesk rule selector: vtrvs"},
        {"empty selector", {""}, {}, "malformed vesk rule selector: "},
        {"select checked before ignore",
         {"VTRVQ"},
         {"bad"},
         "vesk rule selector matches no rules: VTRVQ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selected_codes({}, c.select_entries, c.ignore_entries), Texts{c.expected})
            << c.name;
    }
}

// InvalidSelector maps to the malformed-selector message with the selector text verbatim, newline
// included. Other variants get the prefix "invalid vesk policy: " followed by the variant and its
// fields.
TEST(PolicyError, ShowsOtherFailuresByTheirDisplayText) {
    using tolvi_policy::policy::PolicyError;
    using tolvi_policy::policy::PolicyTier;
    EXPECT_EQ(policy_error(
                  PolicyError::TierConflict{"VTRVS000", PolicyTier::Blocking, PolicyTier::Warning}),
              "invalid vesk policy: TierConflict { code: \"VTRVS000\", first: Blocking, second: "
              "Warning }");
    EXPECT_EQ(
        policy_error(PolicyError::SelectorMatchesOnlyInapplicableRules{"warn", "VTRVS", false}),
        "invalid vesk policy: SelectorMatchesOnlyInapplicableRules { group: \"warn\", "
        "selector: \"VTRVS\", exact: false }");
    EXPECT_EQ(policy_error(PolicyError::InvalidSelector{"ignore", "x\ny"}),
              "malformed vesk rule selector: x\ny");
}

}  // namespace
}  // namespace vesk::rules::_helpers
