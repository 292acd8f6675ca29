/*
 * Checks how VeskConfig is read from JSON and written back. The default writes all eighteen keys
 * in declared order. A document may give the config as an object with keys in any order, or as an
 * array of values in declared order, and missing keys or a short array keep the defaults. Writing
 * produces the object form even after an array read. Error messages end with the line and column
 * of the last character read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// Empty lists and maps are still written. The sql_tests, layout and cache sections carry their own
// non-empty defaults: the pipelines directory, the four levels and a cache that is on.
constexpr std::string_view default_json =
    R"({"select":[],"ignore":[],"thresholds":{},"threshold_overrides":[],"rule_options":{},)"
    R"("rule_exceptions":[],"rule_ignores":[],"select_star_allow":[],"rule_paths":[],)"
    R"("rule_modules":[],"domains":[],"approved_source_tokens":[],"retired_source_tokens":{},)"
    R"("cte_name_whitelist":[],"cte_name_denylist":[],"sql_tests":{"pipeline_directory":)"
    R"("pipelines"},"layout":{"levels":["staging","intermediate/clean","intermediate/enriched",)"
    R"("mart"],"domain_roots":[]},"cache":{"enabled":true,"require_cacheable":false}})";

TEST(VeskConfigJson, DefaultWritesAllKeysInDeclaredOrder) {
    EXPECT_EQ(json::write_compact(VeskConfig{}), default_json);
    // An empty array is the array form with no values, so, just like {}, it keeps every default.
    for (std::string_view text : {std::string_view("{}"), std::string_view("[]"),
                                  std::string_view(" { } "), default_json}) {
        const auto read = json::read<VeskConfig>(text);
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
        EXPECT_EQ(*read, VeskConfig{}) << text;
    }
}

// Every key with a value of its own, so a key bound to the wrong member shows up; round trips
// alone cannot see that, since reading and writing share the field table.
TEST(VeskConfigJson, ReadsEveryKeyIntoItsOwnFieldInBothForms) {
    VeskConfig expected{};
    expected.select = {"VTRVS"};
    expected.ignore = {"VTRVH"};
    expected.thresholds = {{"max_subdomain_depth", 3}};
    // Each threshold override is built in the same order its JSON form uses: paths, then a
    // threshold map, then a reason.
    expected.threshold_overrides = {{{"m/**"}, {{"min_tests_per_model", 0}}, "o"}};
    expected.rule_options["VTRVN001"] = {{"style", json::Value("snake")}};
    expected.rule_exceptions = {{"VTRVS001", "a.sql", "e"}};
    expected.rule_ignores = {{{"VTRVJ"}, {"gen/**"}, "i"}};
    expected.select_star_allow = {{{"raw/*"}, "s"}};
    expected.rule_paths = {"rules"};
    expected.rule_modules = {"shop.rules"};
    expected.domains = {"sales"};
    expected.approved_source_tokens = {"stripe"};
    expected.retired_source_tokens = {{"sfdc", "salesforce"}};
    expected.cte_name_whitelist = {"base"};
    expected.cte_name_denylist = {"tmp"};
    expected.sql_tests.pipeline_directory = "nightly";
    // Braced lists follow member order: layout is levels then domain_roots, and cache is enabled
    // then require_cacheable.
    expected.layout = {{"staging", "mart"}, {"domains"}};
    expected.cache = {false, true};

    const std::string_view object =
        R"({"select":["VTRVS"],"ignore":["VTRVH"],"thresholds":{"max_subdomain_depth":3},)"
        R"("threshold_overrides":[{"paths":["m/**"],"thresholds":{"min_tests_per_model":0},)"
        R"("reason":"o"}],"rule_options":{"VTRVN001":{"style":"snake"}},"rule_exceptions":)"
        R"([{"rule":"VTRVS001","path":"a.sql","reason":"e"}],"rule_ignores":[{"rules":)"
        R"(["VTRVJ"],"paths":["gen/**"],"reason":"i"}],"select_star_allow":[{"paths":)"
        R"(["raw/*"],"reason":"s"}],"rule_paths":["rules"],"rule_modules":["shop.rules"],)"
        R"("domains":["sales"],"approved_source_tokens":["stripe"],"retired_source_tokens":)"
        R"({"sfdc":"salesforce"},"cte_name_whitelist":["base"],"cte_name_denylist":["tmp"],)"
        R"("sql_tests":{"pipeline_directory":"nightly"},"layout":{"levels":["staging","mart"],)"
        R"("domain_roots":["domains"]},"cache":{"enabled":false,"require_cacheable":true}})";
    // The array form gives the same values by position in declared order, and nested sections
    // become arrays too, so sql_tests is ["nightly"] and cache is [false,true]. The write check
    // after the loop shows that the object form is still what gets written.
    const std::string_view array =
        R"([["VTRVS"],["VTRVH"],{"max_subdomain_depth":3},[[["m/**"],{"min_tests_per_model":0},)"
        R"("o"]],{"VTRVN001":{"style":"snake"}},[["VTRVS001","a.sql","e"]],[[["VTRVJ"],)"
        R"(["gen/**"],"i"]],[[["raw/*"],"s"]],["rules"],["shop.rules"],["sales"],["stripe"],)"
        R"({"sfdc":"salesforce"},["base"],["tmp"],["nightly"],[["staging","mart"],["domains"]],)"
        R"([false,true]])";
    for (std::string_view text : {object, array}) {
        const auto read = json::read<VeskConfig>(text);
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
        EXPECT_EQ(*read, expected) << text;
    }
    EXPECT_EQ(json::write_compact(expected), object);
}

// Each case starts from a default VeskConfig and applies expected_change to it, so a case lists
// only the members its input should change.
struct ReadCase {
    std::string_view name;
    std::string_view input;
    std::function<void(VeskConfig&)> expected_change;
};

TEST(VeskConfigJson, ReadsKeysAndSectionDefaults) {
    const ReadCase cases[] = {
        {"keys in any order",
         R"({"cache":{"enabled":false,"require_cacheable":true},"select":["VTRVS"],)"
         R"("domains":["sales"]})",
         [](VeskConfig& c) {
             c.cache = {false, true};
             c.select = {"VTRVS"};
             c.domains = {"sales"};
         }},
        {"array form in declared order, short", R"([["V"],["VTRVH"],{"min_tests_per_model":2}])",
         [](VeskConfig& c) {
             c.select = {"V"};
             c.ignore = {"VTRVH"};
             c.thresholds = {{"min_tests_per_model", 2}};
         }},
        {"threshold keys stored in byte order, a repeated key keeps its last value",
         R"({"thresholds":{"b":1,"a":0,"b":4294967295}})",
         [](VeskConfig& c) {
             // A repeated key inside the thresholds map is not an error, and its last value wins,
             // unlike a repeated struct key. 4294967295 is the largest u32 and is accepted.
             c.thresholds = {{"a", 0}, {"b", 4294967295U}};
         }},
        {"layout with only domain roots keeps the default levels",
         R"({"layout":{"domain_roots":["domains"]}})",
         [](VeskConfig& c) { c.layout.domain_roots = {"domains"}; }},
        {"empty layout object", R"({"layout":{}})", [](VeskConfig&) {}},
        {"empty levels are read; validation rejects them", R"({"layout":{"levels":[]}})",
         [](VeskConfig& c) { c.layout.levels.clear(); }},
        {"empty sql_tests object", R"({"sql_tests":{}})", [](VeskConfig&) {}},
        {"blank pipeline directory is read", R"({"sql_tests":[" "]})",
         [](VeskConfig& c) { c.sql_tests.pipeline_directory = " "; }},
        {"empty cache object turns the cache off", R"({"cache":{}})",
         [](VeskConfig& c) {
             // Once a cache object is present, CacheConfig's own defaults apply and enabled is
             // false, even though the VeskConfig default has it true.
             c.cache = {false, false};
         }},
        {"cache with only require_cacheable", R"({"cache":{"require_cacheable":true}})",
         [](VeskConfig& c) {
             c.cache = {false, true};
         }},
        {"cache in array form, short", R"({"cache":[true]})",
         [](VeskConfig& c) {
             // A one-value array sets enabled and leaves require_cacheable at its false default.
             c.cache = {true, false};
         }},
        {"retired source tokens", R"({"retired_source_tokens":{"sfdc":"salesforce","crm":"hub"}})",
         [](VeskConfig& c) {
             c.retired_source_tokens = {{"crm", "hub"}, {"sfdc", "salesforce"}};
         }},
        {"list entries in both forms within one list",
         R"({"rule_exceptions":[{"rule":"VTRVS001","path":"m.sql","reason":"r"},)"
         R"(["VTRVS002","n.sql","s"]]})",
         [](VeskConfig& c) {
             c.rule_exceptions = {{"VTRVS001", "m.sql", "r"}, {"VTRVS002", "n.sql", "s"}};
         }},
    };
    for (const auto& c : cases) {
        VeskConfig expected{};
        c.expected_change(expected);
        const auto read = json::read<VeskConfig>(c.input);
        ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error();
        EXPECT_EQ(*read, expected) << c.name;
        // Writing the result and reading it again must give the same config, which checks that
        // every value read in either form survives the object form.
        EXPECT_EQ(json::read<VeskConfig>(json::write_compact(*read)), *read) << c.name;
    }
}

TEST(VeskConfigJson, RuleOptionValuesKeepTheirKindAndMemberOrder) {
    const auto read = json::read<VeskConfig>(
        R"({"rule_options":{"VTRVS001":{"b":{"z":1,"a":[1.5,null,-2,"t"],"z":2},"a":true}}})");
    ASSERT_TRUE(read.has_value()) << read.error();
    const std::string written = json::write_compact(*read);
    // The option names of a rule come out sorted, a before b. A json::Value object inside keeps
    // document order, putting the repeated z at its first position with its last value 2. -2 stays
    // an integer and 1.5 stays a float.
    EXPECT_NE(
        written.find(R"("rule_options":{"VTRVS001":{"a":true,"b":{"z":2,"a":[1.5,null,-2,"t"]}}})"),
        std::string::npos)
        << written;
}

TEST(VeskConfigJson, TypeAndValueErrorsWithPositions) {
    // Positions point at the last character read. The 5 is column 1, null ends at column 4, and in
    // {"thresholds":{"a":-1}} the digit 1 is column 21. A repeated select is reported at the
    // second key's closing quote, column 21. A default does not make null acceptable. In the
    // nineteen-value array, eighteen two-character values with their commas fill columns 2 to 55,
    // so the extra 1 sits at column 56.
    const Case cases[] = {
        {"string", R"("x")",
         R"(invalid type: string "x", expected struct VeskConfig at line 1 column 3)"},
        {"number", "5", "invalid type: integer `5`, expected struct VeskConfig at line 1 column 1"},
        {"null", "null", "invalid type: null, expected struct VeskConfig at line 1 column 4"},
        {"negative threshold", R"({"thresholds":{"a":-1}})",
         "invalid value: integer `-1`, expected u32 at line 1 column 21"},
        {"threshold past u32", R"({"thresholds":{"a":4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
        {"fractional threshold", R"({"thresholds":{"a":1.5}})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 22"},
        {"thresholds as a list", R"({"thresholds":[]})",
         "invalid type: sequence, expected a map at line 1 column 14"},
        {"repeated key", R"({"select":[],"select":[]})",
         "duplicate field `select` at line 1 column 21"},
        {"unknown key lists all eighteen", R"({"zz":1})",
         "unknown field `zz`, expected one of `select`, `ignore`, `thresholds`, "
         "`threshold_overrides`, `rule_options`, `rule_exceptions`, `rule_ignores`, "
         "`select_star_allow`, `rule_paths`, `rule_modules`, `domains`, "
         "`approved_source_tokens`, `retired_source_tokens`, `cte_name_whitelist`, "
         "`cte_name_denylist`, `sql_tests`, `layout`, `cache` at line 1 column 5"},
        {"null for a key with a default", R"({"select":null})",
         "invalid type: null, expected a sequence at line 1 column 14"},
        {"non-string list element", R"({"domains":["a",1]})",
         "invalid type: integer `1`, expected a string at line 1 column 17"},
        {"null pipeline directory", R"({"sql_tests":{"pipeline_directory":null}})",
         "invalid type: null, expected a string at line 1 column 39"},
        {"unknown layout key", R"({"layout":{"level":[]}})",
         "unknown field `level`, expected `levels` or `domain_roots` at line 1 column 18"},
        {"unknown sql_tests key", R"({"sql_tests":{"dir":"x"}})",
         "unknown field `dir`, expected `pipeline_directory` at line 1 column 19"},
        {"null cache", R"({"cache":null})",
         "invalid type: null, expected struct CacheConfig at line 1 column 13"},
        {"cache flag as text", R"({"cache":{"enabled":"yes"}})",
         R"(invalid type: string "yes", expected a boolean at line 1 column 25)"},
        {"rule options holding a text", R"({"rule_options":{"VTRVS001":"x"}})",
         R"(invalid type: string "x", expected a map at line 1 column 31)"},
        {"array form one value too many",
         R"([[],[],{},[],{},[],[],[],[],[],[],[],{},[],[],{},{},{},1])",
         "trailing characters at line 1 column 56"},
        {"array form with a trailing comma", "[[],]", "trailing comma at line 1 column 5"},
        {"text after the document", "{} x", "trailing characters at line 1 column 4"},
    };
    expect_errors<VeskConfig>(cases);
}

}  // namespace
}  // namespace vesk::models
