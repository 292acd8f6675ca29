/*
 * Checks the configuration validator and two of its helpers. `validate_relative_path` and
 * `validate_non_overlapping_paths` are called directly with a label that becomes part of their
 * message. `validate` is run on a default `VeskConfig` that each case changes; it returns only the
 * first failure, so the expected messages also fix the order of the checks. Layout checks come
 * first, each list entry is checked as a whole before the next one, and several lists
 * (`rule_paths`, `domains`, `cte_name_denylist`, `cache`) are accepted whatever they hold. One
 * test builds a list of 20000 levels to show that the overlap check does not compare every pair.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "configuration/_helpers/validation.hpp"
#include "configuration/main.hpp"
#include "models/configuration/thresholds.hpp"

namespace vesk::configuration {
namespace {

using models::VeskConfig;

// One path with the verdict expected for it; `name` labels a failing expectation.
struct RelativePathCase {
    std::string_view name;
    std::string path;
    bool accepted;
};

// Accepted paths are non-blank and use `/` only, with no empty segment, no leading or trailing
// slash, no `..` anywhere, and no first segment that is `.` or ends in a colon. A `.` segment
// after the first one is allowed. Whitespace is not trimmed, so " staging" passes, and a text of
// nothing but blanks (space, tab, U+3000) fails.
TEST(ValidateRelativePath, NormalisedPaths) {
    const RelativePathCase cases[] = {
        {"plain", "staging", true},
        {"nested", "intermediate/clean", true},
        {"dot segment after the first", "staging/./x", true},
        {"trailing dot segment", "staging/.", true},
        {"colon after the first segment", "x/c:", true},
        {"leading white space is kept", " staging", true},
        {"inner white space", "a b/c", true},
        {"leading dot segment", "./staging", false},
        {"lone dot", ".", false},
        {"dot dot inside", "staging/../x", false},
        {"lone dot dot", "..", false},
        {"trailing dot dot", "a/..", false},
        {"absolute", "/staging", false},
        {"trailing slash", "staging/", false},
        {"empty segment", "a//b", false},
        {"backslash", "a\\b", false},
        {"drive letter", "c:", false},
        {"drive letter path", "c:/x", false},
        {"any first segment ending in a colon", "models:", false},
        {"empty", "", false},
        {"blank", " \t\u3000", false},
    };
    for (const auto& c : cases) {
        // The label given here opens the rejection message, as the expected text shows.
        const auto result = _helpers::validate_relative_path(c.path, "vesk.layout.levels");
        EXPECT_EQ(result.has_value(), c.accepted) << c.name;
        if (!result) {
            EXPECT_EQ(result.error(),
                      "vesk.layout.levels entries must be normalized project-relative paths")
                << c.name;
        }
    }
}

// A list of entries and the message expected for it.
struct OverlapCase {
    std::string_view name;
    std::vector<std::string> paths;
    std::string expected;  // empty: accepted
};

// Two entries overlap when one is the other followed by `/` and more: "a" and "ab" do not overlap,
// and equal entries do not either. Pairs are tried as (0,1), (0,2), (0,3), (1,2)…, so for {x, y/z,
// y, x/q} the pair (0,3) x, x/q is found before (1,2) y/z, y, and the message keeps list order
// whichever entry is the outer one.
TEST(ValidateNonOverlappingPaths, FirstPairInListOrder) {
    const OverlapCase cases[] = {
        {"parent first", {"a", "a/b"}, "L entries must not overlap: a, a/b"},
        {"child first", {"a/b", "a"}, "L entries must not overlap: a/b, a"},
        {"shared prefix is not a parent", {"a", "ab", "a-b"}, ""},
        {"equal entries do not overlap", {"a", "a"}, ""},
        {"pairs in order (0,1) (0,2) (1,2)",
         {"x", "y/z", "y", "x/q"},
         "L entries must not overlap: x, x/q"},
        {"deep nesting", {"m", "n", "m/a/b"}, "L entries must not overlap: m, m/a/b"},
        {"inner entry first, outer later",
         {"a/b/c", "x", "a"},
         "L entries must not overlap: a/b/c, a"},
        {"first pair beats a pair with a smaller second entry",
         {"b", "a", "a/x", "b/y"},
         "L entries must not overlap: b, b/y"},
        {"chain reports its first two",
         {"a/b", "a/b/c", "a"},
         "L entries must not overlap: a/b, a/b/c"},
        {"a repeated outer entry pairs from its first position",
         {"a/b", "c", "a", "a"},
         "L entries must not overlap: a/b, a"},
        {"trailing separator lies inside", {"a/", "a"}, "L entries must not overlap: a/, a"},
        {"empty list", {}, ""},
    };
    for (const auto& c : cases) {
        const auto result = _helpers::validate_non_overlapping_paths(c.paths, "L");
        // An empty expected text stands for success, because an accepted result has no error to
        // compare.
        EXPECT_EQ(result ? std::string() : result.error(), c.expected) << c.name;
    }
}

// 20000 levels give about 200 million pairs, so this test fails only through slowness if the check
// compares every pair. Entries such as "level1/x" and "level10/x" do not overlap because their
// first segments differ.
TEST(Validate, LongLayoutListsAreCheckedInOnePass) {
    // A project file may list levels by the hundred thousand; comparing every pair would stall
    // the caller.
    VeskConfig config{};
    // The default levels are removed so that only the generated entries are checked.
    config.layout.levels.clear();
    for (int i = 0; i < 20000; ++i) {
        config.layout.levels.push_back("level" + std::to_string(i) + "/x");
    }
    EXPECT_TRUE(validate(config).has_value());
    // "level7/x/y", added last, lies inside "level7/x" at position 7, and the message names the
    // earlier entry first.
    config.layout.levels.push_back("level7/x/y");
    const auto overlap = validate(config);
    ASSERT_FALSE(overlap.has_value());
    EXPECT_EQ(overlap.error(), "vesk.layout.levels entries must not overlap: level7/x, level7/x/y");
    // A textual repeat is reported as a duplicate and not as an overlap, because duplicates are
    // checked before overlaps.
    config.layout.levels.back() = "level19999/x";
    const auto duplicate = validate(config);
    ASSERT_FALSE(duplicate.has_value());
    EXPECT_EQ(duplicate.error(), "duplicate vesk layout level: level19999/x");
}

// A change applied to a default record and the first error it must cause; empty means the record
// is accepted.
struct ValidateCase {
    std::string_view name;
    std::function<void(VeskConfig&)> change;
    std::string expected;  // empty: accepted
};

// The reason has a default, so most cases give only paths and thresholds.
models::ThresholdOverride override_of(std::vector<std::string> paths,
                                      std::map<std::string, std::uint32_t> thresholds,
                                      std::string reason = "slow models") {
    return models::ThresholdOverride{std::move(paths), std::move(thresholds), std::move(reason)};
}

TEST(Validate, StepsAndMessages) {
    const ValidateCase cases[] = {
        {"defaults pass", [](VeskConfig&) {}, ""},
        {"empty levels first, whatever else is wrong",
         [](VeskConfig& c) {
             // Empty levels are reported first, although `select`, `thresholds` and the pipeline
             // directory are also invalid in this record.
             c.layout.levels.clear();
             c.select = {"bad"};
             c.thresholds = {{"zz", 1}};
             c.sql_tests.pipeline_directory = "";
         },
         "vesk.layout.levels must contain at least one normalized relative path"},
        {"duplicate level",
         [](VeskConfig& c) {
             c.layout.levels = {"staging", "staging"};
         },
         "duplicate vesk layout level: staging"},
        {"path test of an entry runs before its duplicate test",
         [](VeskConfig& c) {
             c.layout.levels = {"a", "b", "./a"};
         },
         "vesk.layout.levels entries must be normalized project-relative paths"},
        {"duplicate reported before a later overlap",
         [](VeskConfig& c) {
             // The duplicate "a" is reported although the pair a, a/b comes earlier in the list,
             // because the duplicate test runs before the overlap test.
             c.layout.levels = {"a", "a/b", "a"};
         },
         "duplicate vesk layout level: a"},
        {"overlapping levels",
         [](VeskConfig& c) {
             c.layout.levels = {"a/b", "a"};
         },
         "vesk.layout.levels entries must not overlap: a/b, a"},
        {"levels with a shared prefix pass",
         [](VeskConfig& c) {
             c.layout.levels = {"a", "ab"};
         },
         ""},
        {"bad domain root", [](VeskConfig& c) { c.layout.domain_roots = {"domains/"}; },
         "vesk.layout.domain_roots entries must be normalized project-relative paths"},
        {"duplicate domain root",
         [](VeskConfig& c) {
             // Domain roots go through the same path, duplicate and overlap checks as levels,
             // under their own label.
             c.layout.domain_roots = {"d", "d"};
         },
         "duplicate vesk layout domain root: d"},
        {"overlapping domain roots",
         [](VeskConfig& c) {
             c.layout.domain_roots = {"d", "d/e"};
         },
         "vesk.layout.domain_roots entries must not overlap: d, d/e"},
        {"blank pipeline directory", [](VeskConfig& c) { c.sql_tests.pipeline_directory = "  "; },
         "vesk.sql_tests.pipeline_directory must be a normalized path relative to tests/unit"},
        {"absolute pipeline directory",
         [](VeskConfig& c) { c.sql_tests.pipeline_directory = "/pipelines"; },
         "vesk.sql_tests.pipeline_directory must be a normalized path relative to tests/unit"},
        {"nested pipeline directory",
         [](VeskConfig& c) { c.sql_tests.pipeline_directory = "pipelines/nightly"; }, ""},
        {"first unknown threshold in key order",
         [](VeskConfig& c) {
             // The record holds thresholds in key order, so "aa" is reported although "zz" was
             // written first; only the first unknown name is named.
             c.thresholds = {{"zz", 1}, {"aa", 2}, {"min_tests_per_model", 0}};
         },
         "unknown vesk thresholds: aa"},
        {"all ten threshold names",
         [](VeskConfig& c) {
             // Every name in `threshold_table`, at the largest u32, is accepted.
             for (const auto& row : models::threshold_table) {
                 c.thresholds[std::string(row.text)] = 4294967295U;
             }
         },
         ""},
        {"threshold names are case-sensitive",
         [](VeskConfig& c) {
             c.thresholds = {{"Min_tests_per_model", 1}};
         },
         "unknown vesk thresholds: Min_tests_per_model"},
        {"override without paths",
         [](VeskConfig& c) {
             // An override needs at least one path, at least one threshold and a reason that is
             // not blank; the three cases below all fail with the same message.
             c.threshold_overrides = {override_of({}, {{"min_tests_per_model", 2}})};
         },
         "vesk.threshold_overrides requires paths, thresholds, and reason"},
        {"override without thresholds",
         [](VeskConfig& c) { c.threshold_overrides = {override_of({"models/**"}, {})}; },
         "vesk.threshold_overrides requires paths, thresholds, and reason"},
        {"override with a blank reason",
         [](VeskConfig& c) {
             c.threshold_overrides = {override_of({"m"}, {{"min_tests_per_model", 2}}, "\t")};
         },
         "vesk.threshold_overrides requires paths, thresholds, and reason"},
        {"override may not set a project-wide threshold",
         [](VeskConfig& c) {
             // A threshold name that overrides may not set is reported as an unknown override
             // name.
             c.threshold_overrides = {override_of({"m"}, {{"max_subdomain_depth", 2}})};
         },
         "unknown vesk threshold override: max_subdomain_depth"},
        {"an override's unknown name before a later override's blank path",
         [](VeskConfig& c) {
             // The first override is checked in full before the second, so its "zz" is reported
             // rather than the second override's blank path.
             c.threshold_overrides = {override_of({"m"}, {{"zz", 1}, {"min_tests_per_model", 1}}),
                                      override_of({" "}, {{"min_tests_per_model", 1}})};
         },
         "unknown vesk threshold override: zz"},
        {"blank override path",
         [](VeskConfig& c) {
             c.threshold_overrides = {
                 override_of({"models/**", "   "}, {{"min_audits_per_model", 0}})};
         },
         "vesk threshold override paths must be non-empty globs"},
        {"override path with a leading space is parsed untrimmed",
         [](VeskConfig& c) {
             // Only a blank path fails; a leading space is kept and parsed as part of the glob.
             c.threshold_overrides = {override_of({" models/**"}, {{"min_tests_per_model", 2}})};
         },
         ""},
        {"unclosed class",
         [](VeskConfig& c) {
             // A path that fails to parse as a glob is reported with the glob parser's own message
             // after the path.
             c.threshold_overrides = {override_of({"models/[a"}, {{"min_tests_per_model", 2}})};
         },
         "invalid vesk threshold override path models/[a: error parsing glob 'models/[a': "
         "unclosed character class; missing ']'"},
        {"unclosed alternate group",
         [](VeskConfig& c) {
             c.threshold_overrides = {override_of({"{a,b"}, {{"min_tests_per_model", 2}})};
         },
         "invalid vesk threshold override path {a,b: error parsing glob '{a,b': unclosed "
         "alternate group; missing '}' (maybe escape '{' with '[{]'?)"},
        {"reversed range",
         [](VeskConfig& c) {
             c.threshold_overrides = {override_of({"[z-a]"}, {{"min_tests_per_model", 2}})};
         },
         "invalid vesk threshold override path [z-a]: error parsing glob '[z-a]': invalid "
         "range; 'z' > 'a'"},
        {"dangling backslash",
         [](VeskConfig& c) {
             c.threshold_overrides = {override_of({"models\\"}, {{"min_tests_per_model", 2}})};
         },
         "invalid vesk threshold override path models\\: error parsing glob 'models\\': "
         "dangling '\\'"},
        {"malformed ignore entry although select is fine",
         [](VeskConfig& c) {
             // Every `select` entry here is accepted, so the failure comes from `ignore`.
             c.select = {"VTRVS", "XVTRV"};
             c.ignore = {"VTRVS0001"};
         },
         "malformed vesk rule selector: VTRVS0001"},
        {"select tested whole before ignore",
         [](VeskConfig& c) {
             // All of `select` is checked before `ignore`: " VTRVS" fails because of its leading
             // space, which makes the double space in the message, and `ignore`'s "bad" is never
             // reached.
             c.select = {"V", " VTRVS"};
             c.ignore = {"bad"};
         },
         "malformed vesk rule selector:  VTRVS"},
        {"rule option key must be an exact code",
         [](VeskConfig& c) {
             // Rule option keys must be exact rule codes, so "VTRVS00" fails while "XVTRVA001" in
             // the next case passes.
             c.rule_options = {{"VTRVS00", {}}};
         },
         "invalid vesk rule code: VTRVS00"},
        {"custom rule option key",
         [](VeskConfig& c) {
             c.rule_options = {{"XVTRVA001", {{"x", json::Value(1)}}}};
         },
         ""},
        {"exception with an inexact rule",
         [](VeskConfig& c) {
             c.rule_exceptions = {{"VTRVS", "models/a.sql", "legacy"}};
         },
         "invalid vesk rule code: VTRVS"},
        {"exception with a blank path",
         [](VeskConfig& c) {
             c.rule_exceptions = {{"VTRVS001", " ", "legacy"}};
         },
         "vesk.rule_exceptions fields must be non-empty strings"},
        {"first exception's rule before the second's reason",
         [](VeskConfig& c) {
             // Exceptions are checked one at a time, in list order, so the first entry's rule is
             // reported before the second entry's empty reason.
             c.rule_exceptions = {{"VTRVS1", "a.sql", "r"}, {"VTRVS001", "a.sql", ""}};
         },
         "invalid vesk rule code: VTRVS1"},
        {"ignore with empty paths before its selectors",
         [](VeskConfig& c) {
             // Within one ignore entry, empty paths are reported before the malformed selector.
             c.rule_ignores = {{{"bad selector"}, {}, "generated"}};
         },
         "vesk.rule_ignores requires rules, paths, and reason"},
        {"ignore with a malformed selector",
         [](VeskConfig& c) {
             // Selectors are case-sensitive: "VTRVH" passes and "vtrvh" fails.
             c.rule_ignores = {{{"VTRVH", "vtrvh"}, {"gen/**"}, "generated"}};
         },
         "malformed vesk rule selector: vtrvh"},
        {"star allowance without reason",
         [](VeskConfig& c) {
             c.select_star_allow = {{{"models/raw/**"}, ""}};
         },
         "vesk.select_star_allow requires paths and reason"},
        {"star allowance paths are not parsed",
         [](VeskConfig& c) {
             // Star allowance paths are not parsed as globs, unlike override paths, so "[unclosed"
             // passes.
             c.select_star_allow = {{{"[unclosed"}, "raw models"}};
         },
         ""},
        {"carried keys are never looked at",
         [](VeskConfig& c) {
             // These lists are accepted whatever they hold, even an empty path, "/" or a lone
             // backslash.
             c.rule_paths = {""};
             c.domains = {"/"};
             c.cte_name_denylist = {"\\"};
             c.cache = {false, true};
         },
         ""},
    };
    // Each case starts from a fresh default record; an accepted record is compared as an empty
    // message.
    for (const auto& c : cases) {
        VeskConfig config{};
        c.change(config);
        const auto result = validate(config);
        EXPECT_EQ(result ? std::string() : result.error(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::configuration
