#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/_helpers/thresholds.hpp"
#include "rules/main.hpp"

namespace vesk::rules::_helpers {
namespace {

using models::ThresholdName;

models::ThresholdOverride override_of(std::vector<std::string> paths,
                                      std::map<std::string, std::uint32_t> thresholds) {
    return models::ThresholdOverride{std::move(paths), std::move(thresholds), "reason"};
}

TEST(ResolveThresholdOverrides, KeepsOrderAndThresholds) {
    const std::vector<models::ThresholdOverride> overrides{
        override_of({"models/mart/**"}, {{"min_tests_per_model", 0}}),
        override_of({}, {{"min_audits_per_model", 3}}),
        override_of({"a.sql", "b/*"}, {{"min_audits_per_model", 2}, {"min_tests_per_model", 5}}),
    };
    const auto resolved = resolve_threshold_overrides(overrides);
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    ASSERT_EQ(resolved->size(), 3u);
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        EXPECT_EQ((*resolved)[i].thresholds, overrides[i].thresholds) << i;
        EXPECT_EQ((*resolved)[i].glob_set.size(), overrides[i].paths.size()) << i;
    }
    EXPECT_TRUE((*resolved)[0].glob_set.is_match("models/mart/x.sql"));
    EXPECT_FALSE((*resolved)[1].glob_set.is_match(""));
    // The default options: "*" crosses "/".
    EXPECT_TRUE((*resolved)[2].glob_set.is_match("b/c/d.sql"));
}

TEST(ResolveThresholdOverrides, FirstBadPatternEndsTheCallWithTheMatchersText) {
    struct Case {
        std::string_view name;
        std::vector<models::ThresholdOverride> overrides;
        std::string message;
    };
    const std::vector<Case> cases{
        {"one bad pattern",
         {override_of({"models/[a"}, {})},
         "error parsing glob 'models/[a': unclosed character class; missing ']'"},
        {"first of two in one override",
         {override_of({"ok/**", "[z-a]", "{a,b"}, {})},
         "error parsing glob '[z-a]': invalid range; 'z' > 'a'"},
        {"first of two overrides",
         {override_of({"ok"}, {}), override_of({"[z-a]"}, {}), override_of({"[]"}, {})},
         "error parsing glob '[z-a]': invalid range; 'z' > 'a'"},
    };
    for (const Case& c : cases) {
        const auto resolved = resolve_threshold_overrides(c.overrides);
        ASSERT_FALSE(resolved.has_value()) << c.name;
        EXPECT_EQ(resolved.error(), c.message) << c.name;
    }
}

TEST(ModelThreshold, LastMatchingOverrideThatNamesTheThresholdWins) {
    models::VeskConfig config;
    config.thresholds["min_tests_per_model"] = 2;
    const std::vector<models::ThresholdOverride> overrides{
        override_of({"models/mart/**"}, {{"min_tests_per_model", 0}}),
        override_of({"models/mart/finance/**"}, {{"min_tests_per_model", 4}}),
        // Matches everything under models/ but does not name the tests threshold.
        override_of({"models/**"}, {{"min_audits_per_model", 7}}),
    };
    const auto resolved = resolve_threshold_overrides(overrides);
    ASSERT_TRUE(resolved.has_value());

    struct Case {
        std::string_view path;
        ThresholdName name;
        std::uint32_t required;
    };
    const std::vector<Case> cases{
        {"models/staging/a.sql", ThresholdName::min_tests_per_model, 2},
        {"models/mart/a.sql", ThresholdName::min_tests_per_model, 0},
        {"models/mart/finance/a.sql", ThresholdName::min_tests_per_model, 4},
        {"models/mart/a.sql", ThresholdName::min_audits_per_model, 7},
        // Not configured and not overridden: the built-in default.
        {"other/a.sql", ThresholdName::min_audits_per_model, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_threshold(config, *resolved, c.name, c.path), c.required)
            << c.path << " " << models::to_text(c.name);
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers
