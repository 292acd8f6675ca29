/*
 * Checks four list-entry types of the configuration on their own: RuleException, RuleIgnore,
 * SelectStarAllow and ThresholdOverride. Each reads either from an object with keys in any order
 * or from a positional array, and each writes back as an object in declared order. The error
 * tables show which fields are required and at which column each failure is reported.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/main.hpp"
#include "models/configuration/list_entries.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

TEST(ListEntriesJson, ObjectAndArrayFormsReadAlikeAndWriteAsObjects) {
    // The keys are given as reason, rule, path, yet they are written in the declared order rule,
    // path, reason.
    const auto object =
        json::read<RuleException>(R"({"reason":"legacy","rule":"VTRVS001","path":"m.sql"})");
    const auto array = json::read<RuleException>(R"(["VTRVS001","m.sql","legacy"])");
    ASSERT_TRUE(object.has_value() && array.has_value());
    EXPECT_EQ(*object, *array);
    EXPECT_EQ(json::write_compact(*array),
              R"({"rule":"VTRVS001","path":"m.sql","reason":"legacy"})");

    // An empty reason is kept and written as an empty string rather than dropped.
    const auto ignore = json::read<RuleIgnore>(R"([["VTRVH"],["gen/**","x"],""])");
    ASSERT_TRUE(ignore.has_value());
    EXPECT_EQ(json::write_compact(*ignore),
              R"({"rules":["VTRVH"],"paths":["gen/**","x"],"reason":""})");

    const auto allowance = json::read<SelectStarAllow>(R"({"paths":[],"reason":"raw"})");
    ASSERT_TRUE(allowance.has_value());
    EXPECT_EQ(json::write_compact(*allowance), R"({"paths":[],"reason":"raw"})");

    // The map is written in name order, whatever the document order; a repeated name keeps
    // its last value.
    const auto override_entry = json::read<ThresholdOverride>(
        R"({"paths":["models/**"],"thresholds":{"min_tests_per_model":0,)"
        R"("min_audits_per_model":4294967295,"min_tests_per_model":3},"reason":"slow"})");
    ASSERT_TRUE(override_entry.has_value()) << override_entry.error();
    // 4294967295 is the u32 maximum and is accepted as a threshold value.
    EXPECT_EQ(json::write_compact(*override_entry),
              R"({"paths":["models/**"],"thresholds":{"min_audits_per_model":4294967295,)"
              R"("min_tests_per_model":3},"reason":"slow"})");
}

TEST(ListEntriesJson, RuleExceptionErrors) {
    // A missing field is reported where the object closes: column 2 for {}, and column 32, the
    // closing brace after "r", when path is left out. A repeated key fails even when both values
    // match. A short array is reported by its length against the three elements expected.
    const Case cases[] = {
        {"empty object", "{}", "missing field `rule` at line 1 column 2"},
        {"path left out", R"({"rule":"VTRVS001","reason":"r"})",
         "missing field `path` at line 1 column 32"},
        {"repeated key with an equal value", R"({"rule":"a","rule":"a"})",
         "duplicate field `rule` at line 1 column 18"},
        {"undeclared key", R"({"symbol":"x"})",
         "unknown field `symbol`, expected one of `rule`, `path`, `reason` at line 1 column 9"},
        {"short array", R"(["a","b"])",
         "invalid length 2, expected struct RuleException with 3 elements at line 1 column 9"},
        {"empty array", "[]",
         "invalid length 0, expected struct RuleException with 3 elements at line 1 column 2"},
        {"a text where an entry belongs", R"("VTRVS001")",
         R"(invalid type: string "VTRVS001", expected struct RuleException at line 1 column 10)"},
        {"null reason", R"({"rule":"a","path":"b","reason":null})",
         "invalid type: null, expected a string at line 1 column 36"},
    };
    expect_errors<RuleException>(cases);

    // Inside a list the same string is reported at column 11 rather than 10, one column further
    // because of the opening bracket.
    const auto list = json::read<std::vector<RuleException>>(R"(["VTRVS001"])");
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(
        list.error(),
        R"(invalid type: string "VTRVS001", expected struct RuleException at line 1 column 11)");
}

TEST(ListEntriesJson, OtherEntryErrors) {
    // A SelectStarAllow array with one value too many fails at column 9, where the third value
    // starts. It is reported as trailing characters rather than as an invalid length.
    const Case allowances[] = {
        {"undeclared key", R"({"paths":[],"reason":"r","x":1})",
         "unknown field `x`, expected `paths` or `reason` at line 1 column 28"},
        {"array one value too long", R"([[],"r","extra"])",
         "trailing characters at line 1 column 9"},
        {"empty object", "{}", "missing field `paths` at line 1 column 2"},
        {"paths as a text", R"({"paths":"models/**"})",
         R"(invalid type: string "models/**", expected a sequence at line 1 column 20)"},
    };
    expect_errors<SelectStarAllow>(allowances);

    const Case ignores[] = {
        {"empty object", "{}", "missing field `rules` at line 1 column 2"},
        {"rule not a text", R"({"rules":[1]})",
         "invalid type: integer `1`, expected a string at line 1 column 11"},
    };
    expect_errors<RuleIgnore>(ignores);

    // Thresholds take only integers in the u32 range. 2.0 fails as a floating point type even
    // though it is whole, and a quoted "5" is not converted.
    const Case overrides[] = {
        {"empty object", "{}", "missing field `paths` at line 1 column 2"},
        {"negative value", R"({"thresholds":{"min_tests_per_model":-1}})",
         "invalid value: integer `-1`, expected u32 at line 1 column 39"},
        {"value past u32", R"({"thresholds":{"min_tests_per_model":4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 47"},
        {"whole float", R"({"thresholds":{"min_tests_per_model":2.0}})",
         "invalid type: floating point `2.0`, expected u32 at line 1 column 40"},
        {"text value", R"({"thresholds":{"min_tests_per_model":"5"}})",
         R"(invalid type: string "5", expected u32 at line 1 column 40)"},
        {"thresholds as a list", R"({"thresholds":[]})",
         "invalid type: sequence, expected a map at line 1 column 14"},
        {"short array", R"([[],{}])",
         "invalid length 2, expected struct ThresholdOverride with 3 elements at line 1 column 7"},
    };
    expect_errors<ThresholdOverride>(overrides);
}

}  // namespace
}  // namespace vesk::models
