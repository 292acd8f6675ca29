// The rule-set fingerprint: the exact bytes it hashes, and which changes move it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rules/main.hpp"

namespace vesk::rules {
namespace {

// Family, slug, remediation and implementation fingerprint are fixed, so rules built here differ
// only in code and message and in whatever fields a case then changes.
models::CustomRule custom_rule(std::string code, std::string message) {
    models::CustomRule rule;
    rule.code = std::move(code);
    rule.family = "custom";
    rule.slug = "custom-check";
    rule.message = std::move(message);
    rule.remediation = "Fix it.";
    rule.implementation_fingerprint = "1.0.0";
    return rule;
}

// Runs the whole path a real fingerprint takes: the custom rules are added to the catalogue, the
// config's select and ignore lists narrow them, and the selection is hashed together with the
// config. A failing stage records a test failure instead of stopping the test, and a missing
// fingerprint comes back as an empty string so the comparison fails.
std::string fingerprint_of(const std::vector<models::CustomRule>& custom,
                           const models::VeskConfig& config) {
    auto rules = with_custom(custom);
    EXPECT_TRUE(rules.has_value()) << rules.error();
    auto selection = select(*rules, config.select, config.ignore);
    EXPECT_TRUE(selection.has_value()) << selection.error();
    auto result = fingerprint(*selection, config);
    EXPECT_TRUE(result.has_value());
    return result.value_or("");
}

// Expected digests were computed outside the engine over texts written out by hand: "[" + the
// selected rules (from the catalogue fixture) + "," + the configuration + "]".
TEST(Fingerprint, HashesSelectedRulesThenConfigurationInDeclaredKeyOrder) {
    // Both digests use the default configuration and no custom rules; the second differs from the
    // first only by the two selected codes.
    models::VeskConfig config;
    EXPECT_EQ(fingerprint_of({}, config),
              "fe879ac4e7ab4d95e2524c6f92b1a9604fee4e6d72bc230625ad2429f03adef0");
    config.select = {"VTRVS301", "VTRVX002"};
    EXPECT_EQ(fingerprint_of({}, config),
              "7cd7ae186c6618680abbe66415c6516c01df9e7dc7f0fe0fb5cca7391c9e6bc4");
}

TEST(Fingerprint, MovesWithSelectedRulesAndConfigurationOnly) {
    models::VeskConfig base_config;
    // The base selects the "VTRVS" rules plus the custom rule XVTRVA001. XVTRVB002 matches neither
    // selector, which is why its message can change without moving the digest.
    base_config.select = {"VTRVS", "XVTRVA001"};
    const std::vector<models::CustomRule> base_custom{custom_rule("XVTRVA001", "selected"),
                                                      custom_rule("XVTRVB002", "unselected")};
    const std::string base = fingerprint_of(base_custom, base_config);

    // Each case edits its own copies of the base inputs and states whether the digest must then
    // differ from the base one.
    struct Case {
        std::string name;
        std::function<void(std::vector<models::CustomRule>&, models::VeskConfig&)> change;
        bool moves;
    };
    // Custom-rule order and a rule's source, owner, check name and test count stay out of the
    // hash, as does anything about an unselected rule. A selected rule's message or flag moves it,
    // and so does every configuration field changed below.
    const std::vector<Case> cases{
        {"custom rules reordered", [](auto& custom, auto&) { std::swap(custom[0], custom[1]); },
         false},
        {"custom rule source and owner",
         [](auto& custom, auto&) {
             custom[0].source = "rules/a.py";
             custom[0].source_line = 3;
             custom[0].owner = "team";
             custom[0].check_name = "check_a";
             custom[0].test_case_count = 4;
         },
         false},
        {"message of an unselected custom rule",
         [](auto& custom, auto&) { custom[1].message = "changed"; }, false},
        {"message of a selected custom rule",
         [](auto& custom, auto&) { custom[0].message = "changed"; }, true},
        {"flag of a selected custom rule",
         [](auto& custom, auto&) { custom[0].project_wide = true; }, true},
        {"rule left out by ignore", [](auto&, auto& config) { config.ignore = {"VTRVS000"}; },
         true},
        {"same rules by other selectors",
         [](auto&, auto& config) {
             // These selectors name the same rules as the base ones, yet the digest moves because
             // the configuration, selectors included, is part of the hashed text.
             config.select = {"VTRVS0", "VTRVS1", "VTRVS2",   "VTRVS3",
                              "VTRVS4", "VTRVS5", "XVTRVA001"};
         },
         true},
        {"cache switch", [](auto&, auto& config) { config.cache.enabled = false; }, true},
        {"carried-only setting", [](auto&, auto& config) { config.rule_paths = {"rules"}; }, true},
        {"threshold", [](auto&, auto& config) { config.thresholds["min_tests_per_model"] = 1; },
         true},
    };
    // Fresh copies per case keep one case's edits from leaking into the next.
    for (const Case& c : cases) {
        auto custom = base_custom;
        auto config = base_config;
        c.change(custom, config);
        // The case name tells which change broke the expectation.
        EXPECT_EQ(fingerprint_of(custom, config) != base, c.moves) << c.name;
    }
}

}  // namespace
}  // namespace vesk::rules
