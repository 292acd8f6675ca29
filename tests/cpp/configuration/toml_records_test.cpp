/*
 * Checks `read_toml` on a whole `VeskConfig` record read from a `[v]` table built by `toml_table`.
 * The success test takes a default record, applies the case's expected change, reads the body into
 * a second record first given a stale `select`, and compares the two as compact JSON, so any field
 * read wrongly or not at all shows up as a difference. The error test compares the full error
 * text, key path line included. Together the cases fix which section forms are accepted (tables,
 * arrays of values, arrays of tables), which key is reported when several are wrong, and that
 * unknown threshold names are left for validation.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "configuration/_helpers/toml_conversions.hpp"
#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "toml_helpers.hpp"

namespace vesk::configuration::_helpers {
namespace {

using models::VeskConfig;
using testing::toml_table;

// `expected_change` edits a default record into the wanted result, so each case states only how it
// differs from the defaults.
struct ReadCase {
    std::string_view name;
    std::string_view body;  // lines of the table under test (headers name it `v`)
    std::function<void(VeskConfig&)> expected_change;
};

TEST(TomlVeskConfig, ReadsKeysSectionsAndEntries) {
    const ReadCase cases[] = {
        {"empty table", "", [](VeskConfig&) {}},
        {"cache absent keeps the cache on", "select = []", [](VeskConfig&) {}},
        {"empty cache table turns it off", "cache = {}",
         [](VeskConfig& c) {
             // A present but empty cache table sets both flags to false, while an absent `cache`
             // key keeps the default, as the case above shows.
             c.cache = {false, false};
         }},
        {"cache with only require_cacheable", "cache = { require_cacheable = true }",
         [](VeskConfig& c) {
             // Only `require_cacheable` is given, and `enabled` reads as false.
             c.cache = {false, true};
         }},
        {"cache as an array of one flag", "cache = [true]",
         [](VeskConfig& c) {
             // The array form fills the flags by position. One element sets `enabled` and leaves
             // `require_cacheable` false; the error cases show that three elements are too many.
             c.cache = {true, false};
         }},
        {"layout with only domain roots", "layout.domain_roots = [\"domains\"]",
         [](VeskConfig& c) { c.layout.domain_roots = {"domains"}; }},
        {"empty layout table", "layout = {}", [](VeskConfig&) {}},
        {"empty layout array", "layout = []", [](VeskConfig&) {}},
        {"empty levels are read", "layout = { levels = [] }",
         [](VeskConfig& c) { c.layout.levels.clear(); }},
        {"sql_tests as an empty array", "sql_tests = []", [](VeskConfig&) {}},
        {"sql_tests as an array of one text", "sql_tests = [\"nightly\"]",
         [](VeskConfig& c) { c.sql_tests.pipeline_directory = "nightly"; }},
        {"largest threshold, unknown names left to validation",
         "thresholds = { min_tests_per_model = 4294967295, zz = 0 }",
         [](VeskConfig& c) {
             // 4294967295 is the largest u32 and reads. "zz" is kept as an ordinary entry here
             // because unknown names are rejected only by validation.
             c.thresholds = {{"min_tests_per_model", 4294967295U}, {"zz", 0}};
         }},
        {"datetime read as text", "domains = [1979-05-27, \"sales\"]",
         [](VeskConfig& c) {
             // A datetime inside a list of strings is kept as its text.
             c.domains = {"1979-05-27", "sales"};
         }},
        {"retired tokens in key order", "retired_source_tokens = { sfdc = \"sf\", crm = \"hub\" }",
         [](VeskConfig& c) {
             // The source lists sfdc first, but the record holds crm before sfdc, its key order.
             c.retired_source_tokens = {{"crm", "hub"}, {"sfdc", "sf"}};
         }},
        {"rule options become JSON values",
         "rule_options.VTRVS001 = { b = nan, a = 1979-05-27T07:32:00Z, c = { y = 1, x = [2.5] } }",
         [](VeskConfig& c) {
             // Inside rule options, NaN becomes JSON null (the default `json::Value()`), a
             // datetime becomes a string, and nested tables are rebuilt with sorted keys (`x`
             // before `y`).
             c.rule_options["VTRVS001"] = {
                 {"a", json::Value("1979-05-27T07:32:00Z")},
                 {"b", json::Value()},
                 {"c", json::Value(json::Object{{"x", json::Value(json::Array{json::Value(2.5)})},
                                                {"y", json::Value(1)}})}};
         }},
        {"entries as tables of arrays and as arrays of values",
         "[[v.rule_exceptions]]\nrule = \"VTRVS001\"\npath = \"m.sql\"\nreason = 1979-05-27\n"
         "[[v.threshold_overrides]]\npaths = [\"models/**\"]\nreason = \"slow\"\n"
         "thresholds = { min_tests_per_model = 2, min_audits_per_model = 0 }",
         [](VeskConfig& c) {
             // Array-of-tables entries fill the fields rule, path and reason. The datetime reason
             // is kept as the text "1979-05-27".
             c.rule_exceptions = {{"VTRVS001", "m.sql", "1979-05-27"}};
             // An override holds paths, a threshold map and a reason. The thresholds are listed
             // with `min_audits_per_model` before `min_tests_per_model`, the reverse of the source
             // order.
             c.threshold_overrides = {{{"models/**"},
                                       {{"min_audits_per_model", 0}, {"min_tests_per_model", 2}},
                                       "slow"}};
         }},
        {"entry in array form",
         "rule_ignores = [[[\"VTRVH\"], [\"gen/**\"], \"generated\"]]\n"
         "select_star_allow = [[[\"raw/**\"], \"raw\"]]",
         [](VeskConfig& c) {
             // In array form, the values fill the fields by position: rules, paths and reason for
             // an ignore, and paths and reason for a star allowance.
             c.rule_ignores = {{{"VTRVH"}, {"gen/**"}, "generated"}};
             c.select_star_allow = {{{"raw/**"}, "raw"}};
         }},
    };
    // Each case starts from fresh default records, so no case depends on another.
    for (const auto& c : cases) {
        VeskConfig expected{};
        c.expected_change(expected);
        VeskConfig read{};
        // The expected record keeps the default `select`, so if reading merged into the record
        // instead of replacing it, "stale" would survive and every case would fail.
        read.select = {"stale"};  // reading replaces the whole record
        const auto result = read_toml(toml_table(c.body), read);
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().text();
        // Both records are compared as compact JSON, so one string comparison covers every field,
        // and the failure message shows the whole difference.
        EXPECT_EQ(json::write_compact(read), json::write_compact(expected)) << c.name;
    }
}

// One rejected body and the complete error text it must produce, trailing newline included.
struct ErrorCase {
    std::string_view name;
    std::string_view body;
    std::string_view expected;
};

TEST(TomlVeskConfig, ErrorsWithKeyPaths) {
    // When several keys are wrong, the one that sorts first is reported (cache before select, path
    // before rule), and the message names no entry index (`rule_exceptions.path`). Array forms of
    // the wrong length fail with "invalid length". An unknown key of the `v` table itself lists
    // every accepted name and has no path line, because it sits at the top.
    const ErrorCase cases[] = {
        {"cache with three flags", "cache = [true, false, true]",
         "invalid length 3, expected fewer elements in array\nin `cache`\n"},
        {"cache flag of the wrong kind", "cache = { enabled = 1 }",
         "invalid type: integer `1`, expected a boolean\nin `cache.enabled`\n"},
        {"unknown sql_tests key", "sql_tests = { dir = \"x\" }",
         "unknown field `dir`, expected `pipeline_directory`\nin `sql_tests`\n"},
        {"unknown layout key", "layout = { level = [] }",
         "unknown field `level`, expected `levels` or `domain_roots`\nin `layout`\n"},
        {"layout as a text", "layout = \"x\"",
         "invalid type: string \"x\", expected struct LayoutConfig\nin `layout`\n"},
        {"threshold past u32", "thresholds = { min_tests_per_model = 4294967296 }",
         "invalid value: integer `4294967296`, expected u32\nin "
         "`thresholds.min_tests_per_model`\n"},
        {"negative threshold", "thresholds = { min_tests_per_model = -1 }",
         "invalid value: integer `-1`, expected u32\nin `thresholds.min_tests_per_model`\n"},
        {"whole float threshold", "thresholds = { min_tests_per_model = 2.0 }",
         "invalid type: floating point `2.0`, expected u32\nin `thresholds.min_tests_per_model`\n"},
        {"datetime threshold", "thresholds = { a = 07:32:00 }",
         "invalid type: string \"07:32:00\", expected u32\nin `thresholds.a`\n"},
        {"thresholds as a list", "thresholds = [1]",
         "invalid type: sequence, expected a map\nin `thresholds`\n"},
        {"select as one text", "select = \"VTRVS\"",
         "invalid type: string \"VTRVS\", expected a sequence\nin `select`\n"},
        {"select holding an integer", "select = [\"V\", 1]",
         "invalid type: integer `1`, expected a string\nin `select`\n"},
        {"rule option that is not a table", "rule_options = { VTRVS001 = 5 }",
         "invalid type: integer `5`, expected a map\nin `rule_options.VTRVS001`\n"},
        {"the key that sorts first is reported", "select = 1\ncache = 1",
         "invalid type: integer `1`, expected struct CacheConfig\nin `cache`\n"},
        {"retired token that is not a text", "retired_source_tokens = { b = \"x\", a = true }",
         "invalid type: boolean `true`, expected a string\nin `retired_source_tokens.a`\n"},
        {"unknown key of the table itself", "selects = []",
         "unknown field `selects`, expected one of `select`, `ignore`, `thresholds`, "
         "`threshold_overrides`, `rule_options`, `rule_exceptions`, `rule_ignores`, "
         "`select_star_allow`, `rule_paths`, `rule_modules`, `domains`, "
         "`approved_source_tokens`, `retired_source_tokens`, `cte_name_whitelist`, "
         "`cte_name_denylist`, `sql_tests`, `layout`, `cache`\n"},
        {"exception with both rule and path wrong reports path, which sorts first",
         "rule_exceptions = [{ rule = 1, path = 2, reason = \"r\" }]",
         "invalid type: integer `2`, expected a string\nin `rule_exceptions.path`\n"},
        {"exception table lacking a key", "rule_exceptions = [{ rule = \"a\", reason = \"r\" }]",
         "missing field `path`\nin `rule_exceptions`\n"},
        {"exception with an undeclared key",
         "rule_exceptions = [{ rule = \"a\", path = \"p\", reason = \"r\", symbol = \"s\" }]",
         "unknown field `symbol`, expected one of `rule`, `path`, `reason`\nin "
         "`rule_exceptions`\n"},
        {"exception list as a table", "rule_exceptions = { rule = \"a\" }",
         "invalid type: map, expected a sequence\nin `rule_exceptions`\n"},
        {"exception given as a text", "rule_exceptions = [\"VTRVS001\"]",
         "invalid type: string \"VTRVS001\", expected struct RuleException\nin "
         "`rule_exceptions`\n"},
        {"short exception array", "rule_exceptions = [[\"a\", \"b\"]]",
         "invalid length 2, expected struct RuleException with 3 elements\nin `rule_exceptions`\n"},
        {"star allowance array one value too long", "select_star_allow = [[[], \"r\", \"x\"]]",
         "invalid length 3, expected fewer elements in array\nin `select_star_allow`\n"},
        {"override value in a table entry",
         "threshold_overrides = [{ paths = [], reason = \"r\", thresholds = { "
         "min_tests_per_model = -1 } }]",
         "invalid value: integer `-1`, expected u32\nin "
         "`threshold_overrides.thresholds.min_tests_per_model`\n"},
        {"override reason is read before its thresholds",
         "threshold_overrides = [{ paths = [], reason = 1, thresholds = 2 }]",
         "invalid type: integer `1`, expected a string\nin `threshold_overrides.reason`\n"},
        {"datetime override value fails as a string",
         "threshold_overrides = [[[], { min_tests_per_model = 1979-05-27 }, \"r\"]]",
         "invalid type: string \"1979-05-27\", expected u32\nin "
         "`threshold_overrides.min_tests_per_model`\n"},
        {"override value text", "threshold_overrides = [[[], { m = \"5\" }, \"r\"]]",
         "invalid type: string \"5\", expected u32\nin `threshold_overrides.m`\n"},
        {"ignore rules of the wrong kind in array form", "rule_ignores = [[\"VTRVH\", [], \"r\"]]",
         "invalid type: string \"VTRVH\", expected a sequence\nin `rule_ignores`\n"},
    };
    // A fresh record for each body; ASSERT_FALSE ends the test at the first body that reads when
    // it should fail.
    for (const auto& c : cases) {
        VeskConfig read{};
        const auto result = read_toml(toml_table(c.body), read);
        ASSERT_FALSE(result.has_value()) << c.name;
        // The whole text is compared, so the message, the path line and both newlines must all
        // match.
        EXPECT_EQ(result.error().text(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::configuration::_helpers
