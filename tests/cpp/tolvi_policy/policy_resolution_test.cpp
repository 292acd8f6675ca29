/*
 * Tests resolve_policy and resolve_catalogue_policy. They split a rule list into selected
 * (reported as Blocking), warned and ignored tiers, using three selector groups: select, warn and
 * ignore. The grammar here accepts codes under the prefixes "VTRV" and "XVTRV". The cases show
 * that an exact code picks a rule whatever its default, while a prefix picks only rules that are
 * on by default. Ignore overrides select without error, and each tier keeps the order of the rule
 * list. Failures are returned as errors whose display text is a debug-style record naming the
 * group, selector or codes involved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi_policy/policy/main/resolve_catalogue_policy.hpp"
#include "tolvi_policy/policy/main/resolve_policy.hpp"

namespace {

using tolvi_policy::policy::PolicyError;
using tolvi_policy::policy::PolicyRuleView;
using tolvi_policy::policy::PolicySelectors;
using tolvi_policy::policy::PolicyTier;
using tolvi_policy::policy::ProductRuleCodeGrammar;
using tolvi_policy::policy::resolve_catalogue_policy;
using tolvi_policy::policy::resolve_policy;

// A product rule with only the two fields resolution reads.
struct Rule {
    std::string code;
    // Prefix selectors pass over rules where this is false; only an exact-code selector picks
    // them.
    bool enabled_by_default;
};

// Order matters, since every tier lists rules in this order. XVTRVA001 falls under the second
// grammar prefix, so a "VTRV" prefix never reaches it, while the one-letter selector "X" does.
const std::vector<Rule> kCatalogue = {
    {"VTRVS000", true},   // on by default
    {"VTRVS001", false},  // off by default
    {"VTRVL100", true},  {"VTRVH200", false}, {"XVTRVA001", true},
};

// Reduces a tier of rule pointers to their codes so tiers can be compared as plain string lists.
std::vector<std::string> codes(const std::vector<const Rule*>& rules) {
    std::vector<std::string> out;
    for (const Rule* rule : rules) {
        out.push_back(rule->code);
    }
    return out;
}

// When error is set, resolution must fail with exactly that display text and the tier lists are
// not checked.
struct Case {
    std::string_view name;
    PolicySelectors selectors;
    std::vector<std::string> selected;
    std::vector<std::string> warned;
    std::vector<std::string> ignored;
    std::optional<std::string> error;
};

// Notable rules in these cases: a prefix that reaches only rules off by default selects nothing
// without error, but a selector that matches no rule at all is an error. Select-against-warn
// conflicts are checked over the whole list before warn-against-ignore ones, and the first
// conflict is found in rule-list order. Select selectors are validated before ignore selectors.
// Selector text in errors is quoted, with quotes and line feeds escaped.
TEST(PolicyResolutionTest, SelectorGroupsResolveIntoTiers) {
    const std::vector<Case> cases = {
        {"all groups empty", {}, {}, {}, {}, std::nullopt},
        {"prefix selects only default rules",
         {{"VTRVS"}, {}, {}},
         {"VTRVS000"},
         {},
         {},
         std::nullopt},
        {"exact code selects a rule off by default",
         {{"VTRVS001"}, {}, {}},
         {"VTRVS001"},
         {},
         {},
         std::nullopt},
        {"prefix matching only rules off by default selects nothing",
         {{"VTRVH"}, {}, {}},
         {},
         {},
         {},
         std::nullopt},
        {"tiers follow the rule list, not the selectors",
         {{"X", "VTRVL", "VTRVS000"}, {}, {}},
         {"VTRVS000", "VTRVL100", "XVTRVA001"},
         {},
         {},
         std::nullopt},
        {"ignore ignores default flag and drops selected rules silently",
         {{"VTRV"}, {}, {"VTRVS"}},
         {"VTRVL100"},
         {},
         {"VTRVS000", "VTRVS001"},
         std::nullopt},
        {"warn tier", {{"VTRVL"}, {"VTRVS0"}, {}}, {"VTRVL100"}, {"VTRVS000"}, {}, std::nullopt},
        {"selected and warned conflict",
         {{"VTRVS000"}, {"VTRVS"}, {}},
         {},
         {},
         {},
         "TierConflict { code: \"VTRVS000\", first: Blocking, second: Warning }"},
        {"blocking conflict is checked before ignored conflict",
         {{"VTRVL100"}, {"VTRVL", "VTRVS000"}, {"VTRVS000"}},
         {},
         {},
         {},
         "TierConflict { code: \"VTRVL100\", first: Blocking, second: Warning }"},
        {"the first conflict in rule-list order is reported",
         {{"VTRVL100", "VTRVS000"}, {"VTRVL100", "VTRVS000"}, {}},
         {},
         {},
         {},
         "TierConflict { code: \"VTRVS000\", first: Blocking, second: Warning }"},
        {"a selector that sorts between codes matches none of them",
         {{"VTRVS1"}, {}, {}},
         {},
         {},
         {},
         "SelectorMatchesNoConfiguredRule { group: \"select\", selector: \"VTRVS1\" }"},
        {"warned and ignored conflict",
         {{}, {"VTRVS000"}, {"VTRVS"}},
         {},
         {},
         {},
         "TierConflict { code: \"VTRVS000\", first: Warning, second: Ignored }"},
        {"invalid selector names its group",
         {{"VTRVS"}, {}, {"VTRVS0000"}},
         {},
         {},
         {},
         "InvalidSelector { group: \"ignore\", selector: \"VTRVS0000\" }"},
        {"select is validated before ignore",
         {{"VTRVQ"}, {}, {"bad"}},
         {},
         {},
         {},
         "SelectorMatchesNoConfiguredRule { group: \"select\", selector: \"VTRVQ\" }"},
        {"selector with a leading blank is invalid",
         {{}, {" VTRVS"}, {}},
         {},
         {},
         {},
         "InvalidSelector { group: \"warn\", selector: \" VTRVS\" }"},
        {"selector text is shown quoted with escapes",
         {{"VTRV\"\n"}, {}, {}},
         {},
         {},
         {},
         "InvalidSelector { group: \"select\", selector: \"VTRV\\\"\\n\" }"},
    };
    // Assumes the grammar is created successfully and unwraps it directly.
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    for (const Case& c : cases) {
        // Resolution runs over a span of this file's own Rule type, which has only a code and a
        // default flag.
        auto selection = resolve_policy(std::span<const Rule>(kCatalogue), c.selectors, grammar);
        if (c.error) {
            ASSERT_FALSE(selection.has_value()) << c.name;
            EXPECT_EQ(selection.error().display(), *c.error) << c.name;
            continue;
        }
        // The streamed error text is evaluated only when the assertion fails, which is the only
        // time an error is there to read.
        ASSERT_TRUE(selection.has_value()) << c.name << ": " << selection.error().display();
        EXPECT_EQ(codes(selection->selected), c.selected) << c.name;
        EXPECT_EQ(codes(selection->warned), c.warned) << c.name;
        EXPECT_EQ(codes(selection->ignored), c.ignored) << c.name;
    }
}

// Checks identity, not just equal codes: the selected entry is the address of the fifth catalogue
// rule, so results point into the caller's list and stay valid only as long as that list does.
TEST(PolicyResolutionTest, SelectionPointsIntoTheCallersList) {
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    auto selection =
        resolve_policy(std::span<const Rule>(kCatalogue), PolicySelectors{{"X"}, {}, {}}, grammar);
    ASSERT_TRUE(selection.has_value());
    ASSERT_EQ(selection->selected.size(), 1u);
    EXPECT_EQ(selection->selected[0], &kCatalogue[4]);
}

// Plain rules have no separate implementation key, so a repeated code is reported as a duplicate
// implementation, with the code used as the implementation key as well.
TEST(PolicyResolutionTest, RepeatedCodeIsADuplicateImplementation) {
    const std::vector<Rule> rules = {{"VTRVS000", true}, {"VTRVS000", true}};
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    auto selection =
        resolve_policy(std::span<const Rule>(rules), PolicySelectors{{"VTRV"}, {}, {}}, grammar);
    ASSERT_FALSE(selection.has_value());
    EXPECT_EQ(selection.error(), PolicyError(PolicyError::DuplicateImplementation{
                                     "VTRVS000", "VTRVS000", "VTRVS000"}));
    EXPECT_EQ(selection.error().display(),
              "DuplicateImplementation { first_code: \"VTRVS000\", second_code: \"VTRVS000\", "
              "implementation_code: \"VTRVS000\" }");
}

// "VTRVS00" is not a full code under the grammar, so even an exact-looking selector never picks
// it. The same text then works as a prefix that picks VTRVS001, and because something matched,
// there is no error.
TEST(PolicyResolutionTest, RuleWithoutExactCodeIsNeverMatched) {
    const std::vector<Rule> rules = {{"VTRVS00", true}, {"VTRVS001", true}};
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    auto selection =
        resolve_policy(std::span<const Rule>(rules), PolicySelectors{{"VTRVS00"}, {}, {}}, grammar);
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(codes(selection->selected), std::vector<std::string>{"VTRVS001"});
}

// In each view the third field is the implementation key, and the fourth marks whether the rule
// applies; VTRVL100 is the only rule that does not.
TEST(PolicyResolutionTest, ApplicabilityAndImplementationKeysOfAProductView) {
    const std::vector<PolicyRuleView> views = {
        {"VTRVS000", true, "shared", true},
        {"VTRVS001", true, "shared", true},
        {"VTRVL100", true, "layers", false},
    };
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    struct ErrorCase {
        std::string_view name;
        PolicySelectors selectors;
        std::string expected;
    };
    // Two rules with the same implementation key are an error whether they land in one tier or in
    // selected and warned. A selector that reaches only inapplicable rules is an error, and its
    // exact flag says whether it was a full code or a prefix.
    const std::vector<ErrorCase> cases = {
        {"two rules share an implementation",
         {{"VTRVS"}, {}, {}},
         "DuplicateImplementation { first_code: \"VTRVS000\", second_code: \"VTRVS001\", "
         "implementation_code: \"shared\" }"},
        {"selected and warned rules share an implementation",
         {{"VTRVS000"}, {"VTRVS001"}, {}},
         "DuplicateImplementation { first_code: \"VTRVS000\", second_code: \"VTRVS001\", "
         "implementation_code: \"shared\" }"},
        {"exact selector of an inapplicable rule",
         {{"VTRVL100"}, {}, {}},
         "SelectorMatchesOnlyInapplicableRules { group: \"select\", selector: \"VTRVL100\", "
         "exact: true }"},
        {"prefix selector of an inapplicable rule",
         {{}, {}, {"VTRVL"}},
         "SelectorMatchesOnlyInapplicableRules { group: \"ignore\", selector: \"VTRVL\", "
         "exact: false }"},
    };
    for (const ErrorCase& c : cases) {
        auto tiers = resolve_catalogue_policy(views, c.selectors, grammar);
        ASSERT_FALSE(tiers.has_value()) << c.name;
        EXPECT_EQ(tiers.error().display(), c.expected) << c.name;
    }
    // Ignored rules take no part in the implementation check, and the inapplicable rule is
    // never resolved even by a selector that also matches applicable rules.
    auto tiers =
        resolve_catalogue_policy(views, PolicySelectors{{"VTRV"}, {}, {"VTRVS001"}}, grammar);
    ASSERT_TRUE(tiers.has_value()) << tiers.error().display();
    // Results are indices into views: VTRVS000 at 0 is selected and VTRVS001 at 1 is ignored, and
    // index 2 is missing even though "VTRV" covers it.
    EXPECT_EQ(tiers->selected, std::vector<std::size_t>{0});
    EXPECT_EQ(tiers->ignored, std::vector<std::size_t>{1});
}

// Tier names print as their capitalised identifiers, the same text used inside the TierConflict
// messages.
TEST(PolicyResolutionTest, TierNamesAreTheirDebugTexts) {
    EXPECT_EQ(to_text(PolicyTier::Blocking), "Blocking");
    EXPECT_EQ(to_text(PolicyTier::Warning), "Warning");
    EXPECT_EQ(to_text(PolicyTier::Ignored), "Ignored");
}

}  // namespace
