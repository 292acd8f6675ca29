// The rule records: the compact form of RuleMetadata and CatalogueResponse, and the strict
// readers of CustomRule and ResolveRulesRequest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/main.hpp"
#include "models/catalogue_response.hpp"
#include "models/custom_rule.hpp"
#include "models/resolve_rules_request.hpp"
#include "models/rule_metadata.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// A case whose input is built from other texts, so it keeps its own copy.
struct OwnedCase {
    std::string name;
    std::string input;
    std::string expected;
};

RuleMetadata plain_rule() {
    return RuleMetadata{
        .code = "XVTRVA001",
        .family = "custom",
        .slug = "s",
        .message = "line\n\ttab \"quoted\" caf\xC3\xA9 \x1F a/b",
        .remediation = "r",
        .guidance = std::nullopt,
        .implementation_fingerprint = "1",
        .enabled_by_default = false,
        .project_wide = true,
        .custom = true,
    };
}

TEST(RuleMetadata, WritesAllTenKeysWithNullGuidance) {
    EXPECT_EQ(json::write_compact(plain_rule()),
              R"({"code":"XVTRVA001","family":"custom","slug":"s",)"
              R"("message":"line\n\ttab \"quoted\" caf)"
              "\xC3\xA9"
              R"( \u001f a/b","remediation":"r","guidance":null,)"
              R"("implementation_fingerprint":"1","enabled_by_default":false,)"
              R"("project_wide":true,"custom":true})");
}

TEST(CatalogueResponse, WritesVersionThenRulesWithGuidanceObject) {
    RuleMetadata guided = plain_rule();
    guided.message = "m";
    guided.guidance =
        RuleGuidance{.good_example = "g", .anti_tautology = "a", .mutation_check = "c"};
    const CatalogueResponse response{.version = 1, .rules = {guided}};
    EXPECT_EQ(json::write_compact(response),
              R"({"version":1,"rules":[{"code":"XVTRVA001","family":"custom","slug":"s",)"
              R"("message":"m","remediation":"r","guidance":{"good_example":"g",)"
              R"("anti_tautology":"a","mutation_check":"c"},"implementation_fingerprint":"1",)"
              R"("enabled_by_default":false,"project_wide":true,"custom":true}]})");
    EXPECT_EQ(json::write_compact(CatalogueResponse{.version = 1, .rules = {}}),
              R"({"version":1,"rules":[]})");
}

constexpr std::string_view required_keys =
    R"("code":"XVTRVA001","family":"f","slug":"s","message":"m","remediation":"r",)"
    R"("implementation_fingerprint":"1")";

TEST(CustomRule, ReadsAbsentOptionalKeysAsTheirDefaults) {
    const auto rule = json::read<CustomRule>("{" + std::string(required_keys) + "}");
    ASSERT_TRUE(rule.has_value()) << rule.error();
    const CustomRule expected{.code = "XVTRVA001",
                              .family = "f",
                              .slug = "s",
                              .message = "m",
                              .remediation = "r",
                              .enabled_by_default = false,
                              .implementation_fingerprint = "1",
                              .source = std::nullopt,
                              .source_line = 0,
                              .source_column = 0,
                              .owner = "",
                              .project_wide = false,
                              .check_name = "",
                              .test_case_count = 0};
    EXPECT_EQ(*rule, expected);

    const auto with_null_source =
        json::read<CustomRule>("{" + std::string(required_keys) + R"(,"source":null})");
    ASSERT_TRUE(with_null_source.has_value()) << with_null_source.error();
    EXPECT_EQ(*with_null_source, expected);

    const auto seven = json::read<CustomRule>(R"(["XVTRVA001","f","s","m","r",true,"1"])");
    ASSERT_TRUE(seven.has_value()) << seven.error();
    EXPECT_TRUE(seven->enabled_by_default);
    EXPECT_EQ(seven->source, std::nullopt);

    const auto every_key = json::read<CustomRule>(
        R"(["XVTRVA001","f","s","m","r",false,"1","rules/a.py",3,7,"team",true,"check",2])");
    ASSERT_TRUE(every_key.has_value()) << every_key.error();
    EXPECT_EQ(every_key->source, "rules/a.py");
    EXPECT_EQ(every_key->source_column, 7U);
    EXPECT_EQ(every_key->test_case_count, 2U);
}

TEST(CustomRule, RejectsWithTheReadersMessages) {
    const std::string keys(required_keys);
    const std::vector<OwnedCase> cases{
        {"no code nor fingerprint", R"({"family":"f","slug":"s","message":"m","remediation":"r"})",
         "missing field `code` at line 1 column 57"},
        {"no fingerprint",
         R"({"code":"XVTRVA001","family":"f","slug":"s","message":"m","remediation":"r"})",
         "missing field `implementation_fingerprint` at line 1 column 76"},
        {"five texts", R"(["XVTRVA001","f","s","m","r"])",
         "invalid length 6, expected struct CustomRule with 14 elements at line 1 column 29"},
        {"six values", R"(["XVTRVA001","f","s","m","r",true])",
         "invalid length 6, expected struct CustomRule with 14 elements at line 1 column 34"},
        {"null owner", "{" + keys + R"(,"owner":null})",
         "invalid type: null, expected a string at line 1 column 121"},
        {"null flag", "{" + keys + R"(,"project_wide":null})",
         "invalid type: null, expected a boolean at line 1 column 128"},
        {"negative line", "{" + keys + R"(,"source_line":-1})",
         "invalid value: integer `-1`, expected u64 at line 1 column 125"},
        {"too many test cases", "{" + keys + R"(,"test_case_count":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 137"},
        {"duplicate null source", "{" + keys + R"(,"source":null,"source":null})",
         "duplicate field `source` at line 1 column 131"},
        {"unknown key", "{" + keys + R"(,"symbol":"x"})",
         "unknown field `symbol`, expected one of `code`, `family`, `slug`, `message`, "
         "`remediation`, `enabled_by_default`, `implementation_fingerprint`, `source`, "
         "`source_line`, `source_column`, `owner`, `project_wide`, `check_name`, "
         "`test_case_count` at line 1 column 117"},
        {"too long array", R"(["XVTRVA001","f","s","m","r",false,"1",null,0,0,"",false,"",0,1])",
         "trailing characters at line 1 column 63"},
    };
    expect_errors<CustomRule>(cases);
}

TEST(ResolveRulesRequest, RequiresAllThreeKeys) {
    const std::vector<OwnedCase> cases{
        {"empty object", "{}", "missing field `version` at line 1 column 2"},
        {"no custom rules", R"({"version":1,"config":{}})",
         "missing field `custom_rules` at line 1 column 25"},
        {"null config", R"({"version":1,"config":null,"custom_rules":[]})",
         "invalid type: null, expected struct VeskConfig at line 1 column 26"},
        {"short array", "[1]",
         "invalid length 1, expected struct ResolveRulesRequest with 3 elements at line 1 "
         "column 3"},
        {"custom rule not a record", R"({"version":1,"config":{},"custom_rules":[true]})",
         "invalid type: boolean `true`, expected struct CustomRule at line 1 column 45"},
    };
    expect_errors<ResolveRulesRequest>(cases);
    const auto request = json::read<ResolveRulesRequest>(
        R"({"custom_rules":[],"config":{"select":["VTRVS"]},"version":7})");
    ASSERT_TRUE(request.has_value()) << request.error();
    EXPECT_EQ(request->version, 7U);
    EXPECT_EQ(request->config.select, std::vector<std::string>{"VTRVS"});
    EXPECT_TRUE(request->config.cache.enabled);
    EXPECT_EQ(json::read<ResolveRulesRequest>(R"([7, {"select":["VTRVS"]}, []])"), *request);
}

}  // namespace
}  // namespace vesk::models
