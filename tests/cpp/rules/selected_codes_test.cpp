// selected_codes_json: a rule-selection request in, the selected codes out, and the failure of
// each step in order (reading, version, configuration, custom codes, selectors).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/main.hpp"

namespace vesk::rules::_helpers {
namespace {

// Carries no enabled_by_default field; the first case shows that the default configuration selects
// nothing even with this rule present.
constexpr std::string_view disabled_custom_rule =
    R"({"code":"XVTRVA001","family":"custom","slug":"s","message":"m","remediation":"r",)"
    R"("implementation_fingerprint":"1"})";

// Builds {"version":V,"config":C,"custom_rules":[R]}, with R placed inside the brackets as raw
// text, so it may hold zero or more comma-separated rule objects. The version is inserted as raw
// text too, so "4294967295" becomes a JSON number. request("{}") is 43 characters long, which is
// why the trailing " x" is reported at column 45.
std::string request(std::string_view config, std::string_view custom_rules = "",
                    std::string_view version = "1") {
    return "{\"version\":" + std::string(version) + ",\"config\":" + std::string(config) +
           ",\"custom_rules\":[" + std::string(custom_rules) + "]}";
}

struct Case {
    std::string name;
    std::string input;
    std::string expected;
};

// Answers are compact JSON arrays of codes in catalogue order. Naming a custom rule exactly also
// brings VTRVX201. The request may be given positionally as [version, config, custom_rules], with
// the config as an array whose first element is the select list. Trailing white space after the
// request is accepted.
TEST(SelectedCodesJson, AnswersTheSelectedCodes) {
    const std::string custom(disabled_custom_rule);
    const std::vector<Case> cases{
        {"default configuration selects nothing", request("{}", custom), "[]"},
        {"family prefix",
         request(R"({"select":["VTRVS"],"ignore":["VTRVS0","VTRVS1","VTRVS2","VTRVS3"]})"),
         R"(["VTRVS401","VTRVS501"])"},
        {"custom rule by exact code", request(R"({"select":["XVTRVA001"]})", custom),
         R"(["VTRVX201","XVTRVA001"])"},
        {"array forms", R"([1,[["VTRVJ"]],[)" + custom + "]]",
         R"(["VTRVJ001","VTRVJ002","VTRVJ101"])"},
        {"trailing white space", request(R"({"select":["VTRVH00"]})") + " \r\n\t",
         R"(["VTRVH001","VTRVH002"])"},
    };
    for (const Case& c : cases) {
        const auto answer = selected_codes_json(c.input);
        ASSERT_TRUE(answer.has_value()) << c.name << ": " << answer.error();
        EXPECT_EQ(*answer, c.expected) << c.name;
    }
}

// Failures are checked in a fixed order: reading the request first, then the version, then the
// configuration's selectors, then the custom codes, then selectors that match nothing. Thus
// version 2 is reported although "vtrvs" is also malformed. In "missing custom rules", column 25
// is the closing brace of the 25-character object.
TEST(SelectedCodesJson, ReportsTheFirstFailingStep) {
    const std::vector<Case> cases{
        {"empty text", "",
         "invalid vesk policy request: EOF while parsing a value at line 1 column 0"},
        {"not a record", "5",
         "invalid vesk policy request: invalid type: integer `5`, expected struct "
         "ResolveRulesRequest at line 1 column 1"},
        {"missing version", "{}",
         "invalid vesk policy request: missing field `version` at line 1 column 2"},
        {"missing custom rules", R"({"version":1,"config":{}})",
         "invalid vesk policy request: missing field `custom_rules` at line 1 column 25"},
        {"trailing text", request("{}") + " x",
         "invalid vesk policy request: trailing characters at line 1 column 45"},
        {"short custom rule array", request("{}", R"(["XVTRVA001","c","s","m","r"])"),
         "invalid vesk policy request: invalid length 6, expected struct CustomRule with 14 "
         "elements at line 1 column 70"},
        {"version before configuration", request(R"({"select":["vtrvs"]})", "", "2"),
         "unsupported vesk native API version 2; expected 1"},
        {"largest version", request("{}", "", "4294967295"),
         "unsupported vesk native API version 4294967295; expected 1"},
        {"configuration validated", request(R"({"select":["vtrvs"]})"),
         "malformed vesk rule selector: vtrvs"},
        {"custom code in the built-in namespace",
         request(R"({"select":["VTRVS"]})",
                 R"({"code":"VTRVS001","family":"f","slug":"s","message":"m","remediation":"r",)"
                 R"("implementation_fingerprint":"1"})"),
         "invalid vesk rule code: VTRVS001"},
        {"unmatched ignore", request(R"({"ignore":["VTRVQ"]})"),
         "vesk rule selector matches no rules: VTRVQ"},
    };
    for (const Case& c : cases) {
        const auto answer = selected_codes_json(c.input);
        // If the call unexpectedly succeeds, the assertion message prints the answer it gave.
        ASSERT_FALSE(answer.has_value()) << c.name << ": " << *answer;
        EXPECT_EQ(answer.error(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers
