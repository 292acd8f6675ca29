/*
 * Tests ProductRuleCodeGrammar in three steps: creating it from a builtin and a custom namespace,
 * telling exact rule codes from selectors, and matching a selector against a code by prefix. The
 * two later tests use the engine namespaces VTRV and XVTRV.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tolvi_policy/policy/types.hpp"

namespace {

using tolvi_policy::policy::ProductRuleCodeGrammar;
using tolvi_policy::policy::selector_matches_code;

// Every construction failure reports this one text, whichever rule the namespaces break.
constexpr std::string_view kNamespaceError =
    "rule namespaces must be distinct ASCII uppercase names and the custom namespace must start "
    "with X";

// Dereferences the result unchecked, so it relies on VTRV and XVTRV passing creation; the first
// construction case confirms that they do.
ProductRuleCodeGrammar engine_grammar() {
    return *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
}

TEST(RuleCodeGrammarTest, ConstructionChecksBothNamespaces) {
    struct Case {
        std::string_view name;
        std::string builtin;
        std::string custom;
        bool ok;
    };
    // The builtin namespace may itself start with X ("XA"); only the custom one must. Both must be
    // non-empty, distinct and ASCII A to Z only. A lower-case letter, a digit, a multi-byte letter
    // or an embedded NUL each makes creation fail.
    const std::vector<Case> cases = {
        {"engine namespaces", "VTRV", "XVTRV", true},
        {"only custom must start with X", "XA", "XB", true},
        {"empty builtin", "", "XVTRV", false},
        {"empty custom", "VTRV", "", false},
        {"equal namespaces", "XVTRV", "XVTRV", false},
        {"custom not starting with X", "VTRV", "YVTRV", false},
        {"lower-case letter", "VTRv", "XVTRV", false},
        {"digit", "VTRV", "XVTR1", false},
        {"non-ascii letter", "VTRÄ", "XVTRV", false},
        {"nul byte", std::string("VT\0V", 4), "XVTRV", false},
    };
    for (const Case& c : cases) {
        auto grammar = ProductRuleCodeGrammar::create(c.builtin, c.custom);
        // ASSERT ends the test at the first case whose outcome differs, so the accessor and error
        // checks below only run on the branch the case expects.
        ASSERT_EQ(grammar.has_value(), c.ok) << c.name;
        if (grammar) {
            EXPECT_EQ(grammar->builtin_namespace(), c.builtin) << c.name;
            EXPECT_EQ(grammar->custom_namespace(), c.custom) << c.name;
        } else {
            EXPECT_EQ(grammar.error(), kNamespaceError) << c.name;
        }
    }
}

TEST(RuleCodeGrammarTest, ExactCodesAndSelectors) {
    struct Case {
        std::string text;
        bool exact;
        bool selector;
    };
    // An exact code is a namespace, one capital letter and three digits, as in VTRVS000 or
    // XVTRVX201; two or four digits fail. A selector is any non-empty prefix of such a code. So V,
    // XVTR and XVTRVA1 are selectors, while VTRV0 (a digit where the letter belongs), VTRVSS00 (a
    // letter where a digit belongs) and a leading blank are not.
    const std::vector<Case> cases = {
        {"V", false, true},          {"VT", false, true},          {"VTRV", false, true},
        {"VTRVS", false, true},      {"VTRVS0", false, true},      {"VTRVS00", false, true},
        {"VTRVS000", true, true},    {"X", false, true},           {"XVTR", false, true},
        {"XVTRV", false, true},      {"XVTRVA1", false, true},     {"VTRVX201", true, true},
        {"XVTRVX201", true, true},   {"VTRVS0000", false, false},  {"VTRVs", false, false},
        {"VTRV0", false, false},     {"XVTRVA0000", false, false}, {"A", false, false},
        {"", false, false},          {"VTRVS00A", false, false},   {"vtrvs000", false, false},
        {" VTRVS000", false, false}, {"VTRVSS00", false, false},
    };
    const ProductRuleCodeGrammar grammar = engine_grammar();
    for (const Case& c : cases) {
        EXPECT_EQ(grammar.rule_code_is_exact(c.text), c.exact) << "'" << c.text << "'";
        EXPECT_EQ(grammar.rule_selector_is_valid(c.text), c.selector) << "'" << c.text << "'";
    }
}

TEST(RuleCodeGrammarTest, SelectorMatchesCodesByPrefix) {
    struct Case {
        std::string_view selector;
        std::string_view code;
        bool matches;
    };
    // A match needs a valid selector, an exact code and the code starting with the selector. VTRV
    // misses XVTRVA001 because that code starts with X. VTRVS0 misses VTRVS0011 only because that
    // code has four digits.
    const std::vector<Case> cases = {
        {"VTRVS000", "VTRVS000", true},    {"VTRVS000", "VTRVS001", false},
        {"X", "XVTRVA001", true},          {"X", "VTRVS000", false},
        {"VTRV", "VTRVS000", true},        {"VTRV", "XVTRVA001", false},
        {"VTRVS0", "VTRVS001", true},      {"VTRVS0", "VTRVS0011", false},  // not an exact code
        {"VTRVS0000", "VTRVS0000", false},  // invalid selector, no exact code
        {"", "VTRVS000", false},
    };
    const ProductRuleCodeGrammar grammar = engine_grammar();
    for (const Case& c : cases) {
        EXPECT_EQ(selector_matches_code(grammar, c.selector, c.code), c.matches)
            << c.selector << " vs " << c.code;
    }
}

}  // namespace
