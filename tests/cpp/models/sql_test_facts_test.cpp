// SQL test and scenario facts: required versus optional keys, the array-form positions that must
// be present, the two enumerations, and the compact text that enters the project fingerprint.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "models/sql_test_facts.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// The ten required keys of a test and nothing else.
constexpr std::string_view required_test =
    R"({"source_path":"tests/unit/a.sql","ownership_root":"tests/unit","block_index":0,)"
    R"("name":"t","mode":"model","expected_model_names":["e"],"assertion_names":[],)"
    R"("assertion_target_model_names":[],"target_model_names":["orders"],)"
    R"("tested_resources":[]})";

// Reading needs only the ten required keys, but writing back always emits all seventeen in one
// fixed order. Each absent optional is written as null and each of the two parameter lists as [],
// so a fact read from the short form writes the long one.
TEST(SqlTestFacts, RequiredKeysOnlyAndWrittenBack) {
    auto fact = json::read<SqlTestFact>(required_test);
    ASSERT_TRUE(fact) << fact.error();
    // All five optional scalars read as unset when their keys are left out.
    EXPECT_FALSE(fact->explicit_name || fact->parent_name || fact->case_name || fact->case_index ||
                 fact->case_fingerprint);
    EXPECT_TRUE(fact->parameter_schema.empty() && fact->parameters.empty());
    // Keys come out in field order, not input order, so explicit_name and the other optionals sit
    // between name and mode.
    EXPECT_EQ(json::write_compact(*fact),
              R"({"source_path":"tests/unit/a.sql","ownership_root":"tests/unit",)"
              R"("block_index":0,"name":"t","explicit_name":null,"parent_name":null,)"
              R"("case_name":null,"case_index":null,"case_fingerprint":null,)"
              R"("parameter_schema":[],"parameters":[],"mode":"model",)"
              R"("expected_model_names":["e"],"assertion_names":[],)"
              R"("assertion_target_model_names":[],"target_model_names":["orders"],)"
              R"("tested_resources":[]})");
}

// Keys may come in any order (tested_resources comes first here), and block_index takes the
// largest u64, 18446744073709551615. A parameter list may mix the object form with the
// three-element array form.
TEST(SqlTestFacts, FullTestInBothForms) {
    auto object = json::read<SqlTestFact>(
        R"({"tested_resources":[{"kind":{"udf":null},"name":"f"}],"source_path":"s",)"
        R"("ownership_root":"o","block_index":18446744073709551615,"name":"n",)"
        R"("explicit_name":null,"parent_name":"p","case_name":"c","case_index":3,)"
        R"("case_fingerprint":"fp","parameter_schema":[{"name":"id","type":"INT",)"
        R"("nullable":false}],"parameters":[{"name":"id","type":"INT","value":{"b":1,"a":2}},)"
        R"(["x","FLOAT",1.0],["y","ANY",null]],"mode":"udf","expected_model_names":[],)"
        R"("assertion_names":["a"],"assertion_target_model_names":["m"],)"
        R"("target_model_names":[]})");
    ASSERT_TRUE(object) << object.error();
    // The same fact as a bare array of seventeen values in field order. A nested parameter is
    // [name, type, nullable or value] and a tested resource is [kind, name].
    auto array = json::read<SqlTestFact>(
        R"(["s","o",18446744073709551615,"n",null,"p","c",3,"fp",[["id","INT",false]],)"
        R"([["id","INT",{"b":1,"a":2}],["x","FLOAT",1.0],["y","ANY",null]],"udf",[],["a"],)"
        R"(["m"],[],[["udf","f"]]])");
    ASSERT_TRUE(array) << array.error();
    // Both forms must read to equal facts, so each array position and the object key in the same
    // place name the same field.
    EXPECT_EQ(*array, *object);
    // Writing always uses object forms, so the array parameters become objects. The kind read as
    // {"udf":null} is written as the plain string "udf", the parameter value keeps its keys in
    // input order (b before a), and 1.0 stays a float.
    EXPECT_EQ(json::write_compact(*object),
              R"({"source_path":"s","ownership_root":"o","block_index":18446744073709551615,)"
              R"("name":"n","explicit_name":null,"parent_name":"p","case_name":"c",)"
              R"("case_index":3,"case_fingerprint":"fp","parameter_schema":[{"name":"id",)"
              R"("type":"INT","nullable":false}],"parameters":[{"name":"id","type":"INT",)"
              R"("value":{"b":1,"a":2}},{"name":"x","type":"FLOAT","value":1.0},)"
              R"({"name":"y","type":"ANY","value":null}],"mode":"udf",)"
              R"("expected_model_names":[],"assertion_names":["a"],)"
              R"("assertion_target_model_names":["m"],"target_model_names":[],)"
              R"("tested_resources":[{"kind":"udf","name":"f"}]})");
}

// A short array names the first position that needs a value: `explicit_name` must stand, the
// six values after it may be cut off, `mode` and everything after it must stand.
TEST(SqlTestFacts, TestArrayFormLengths) {
    // Seventeen valid values in field order, with explicit_name at index 4, the six optional
    // values at 5 to 10 and "macro" as mode at 11. An eighteenth value is there only to make an
    // overlong array.
    const std::string values[] = {R"("s")", R"("o")", "0",    R"("n")", "null", "null",
                                  "null",   "null",   "null", "[]",     "[]",   R"("macro")",
                                  "[]",     "[]",     "[]",   "[]",     "[]",   "null"};
    // Each case pairs a prefix length with the expected error, and the message names 17 elements
    // whatever the length.
    const struct {
        std::size_t length;
        std::string_view expected;
    } cases[] = {
        {0, "invalid length 0, expected struct SqlTestFact with 17 elements"},
        {4, "invalid length 4, expected struct SqlTestFact with 17 elements"},
        {5, "invalid length 11, expected struct SqlTestFact with 17 elements"},
        {9, "invalid length 11, expected struct SqlTestFact with 17 elements"},
        {11, "invalid length 11, expected struct SqlTestFact with 17 elements"},
        {12, "invalid length 12, expected struct SqlTestFact with 17 elements"},
        {16, "invalid length 16, expected struct SqlTestFact with 17 elements"},
        {17, "<read>"},
        {18, "trailing characters"},
    };
    // Length 5 ends right after explicit_name, so the cut-off optionals at 5 to 10 are allowed and
    // the error names 11, where mode is missing. Lengths 9 and 11 also give 11 for the same
    // reason, while length 4 stops before explicit_name and names 4.
    for (const auto& c : cases) {
        // The text is the first c.length values joined by commas inside brackets: length 2 gives
        // ["s","o"], and length 0 gives [].
        std::string text = "[";
        for (std::size_t i = 0; i < c.length; ++i) {
            text.append(i > 0 ? "," : "").append(values[i]);
        }
        text += "]";
        // The length is streamed so a failing row says which prefix broke.
        EXPECT_EQ(message_without_position<SqlTestFact>(text), c.expected) << c.length << " values";
    }
}

// Each case reports one error only. An object missing several fields names the first in field
// order, so "without source path and mode" reports source_path.
TEST(SqlTestFacts, TestFailures) {
    // A duplicate key is reported before any missing field. A null optional scalar such as
    // case_index is accepted, so its error falls through to source_path, but null is rejected for
    // a list such as parameter_schema. block_index takes only non-negative integers: -0, 1e3 and
    // 2^64 read as floating point and are rejected. mode matches exactly and case-sensitively, and
    // its object form needs a null value. A tested resource kind excludes model.
    const Case cases[] = {
        {"without mode",
         R"({"source_path":"s","ownership_root":"o","block_index":0,"name":"n",)"
         R"("expected_model_names":[],"assertion_names":[],)"
         R"("assertion_target_model_names":[],"target_model_names":[],"tested_resources":[]})",
         "missing field `mode`"},
        {"without source path and mode", R"({"ownership_root":"o"})",
         "missing field `source_path`"},
        {"explicit name null twice", R"({"explicit_name":null,"explicit_name":null})",
         "duplicate field `explicit_name`"},
        {"parameter schema null", R"({"parameter_schema":null})",
         "invalid type: null, expected a sequence"},
        {"tested resources null", R"({"tested_resources":null})",
         "invalid type: null, expected a sequence"},
        {"case index null", R"({"case_index":null})", "missing field `source_path`"},
        {"block index negative", R"({"block_index":-1})",
         "invalid value: integer `-1`, expected u64"},
        {"block index float", R"({"block_index":1.0})",
         "invalid type: floating point `1.0`, expected u64"},
        {"block index exponent", R"({"block_index":1e3})",
         "invalid type: floating point `1000.0`, expected u64"},
        {"block index minus zero", R"({"block_index":-0})",
         "invalid type: floating point `-0.0`, expected u64"},
        {"block index above u64", R"({"block_index":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {"block index text", R"({"block_index":"3"})", "invalid type: string \"3\", expected u64"},
        {"mode upper case", R"({"mode":"UDF"})",
         "unknown variant `UDF`, expected one of `model`, `macro`, `udf`, `table_fn`"},
        {"mode with hyphen", R"({"mode":"table-fn"})",
         "unknown variant `table-fn`, expected one of `model`, `macro`, `udf`, `table_fn`"},
        {"mode object with value", R"({"mode":{"udf":1}})",
         "invalid type: integer `1`, expected unit"},
        {"mode null", R"({"mode":null})", "expected value"},
        {"mode number", R"({"mode":3})", "expected value"},
        {"mode array", R"({"mode":["udf"]})", "expected value"},
        {"mode empty object", R"({"mode":{}})", "expected value"},
        {"mode key not a string", R"({"mode":{3:null}})", "key must be a string"},
        {"tested kind model", R"({"tested_resources":[{"kind":"model"}]})",
         "unknown variant `model`, expected one of `macro`, `udf`, `table_fn`"},
        {"tested kind null", R"({"tested_resources":[{"kind":null}]})", "expected value"},
        {"key in other case", R"({"Name":"n"})",
         "unknown field `Name`, expected one of `source_path`, `ownership_root`, `block_index`, "
         "`name`, `explicit_name`, `parent_name`, `case_name`, `case_index`, "
         "`case_fingerprint`, `parameter_schema`, `parameters`, `mode`, "
         "`expected_model_names`, `assertion_names`, `assertion_target_model_names`, "
         "`target_model_names`, `tested_resources`"},
        {"number", "7", "invalid type: integer `7`, expected struct SqlTestFact"},
    };
    // Each failing row is tagged with its name.
    for (const Case& c : cases) {
        EXPECT_EQ(message_without_position<SqlTestFact>(c.input), c.expected) << c.name;
    }
}

// Each nested type is read on its own. A parameter takes exactly three array values: two report
// "with 3 elements", four give trailing characters, and nullable must be a boolean.
TEST(SqlTestFacts, PartsOfATest) {
    const Case parameters[] = {
        {"array form", R"(["id","INT",false])", "<read>"},
        {"array of two", R"(["id","INT"])",
         "invalid length 2, expected struct SqlTestParameterFact with 3 elements"},
        {"array of four", R"(["id","INT",false,null])", "trailing characters"},
        {"nullable null", R"({"name":"id","type":"INT","nullable":null})",
         "invalid type: null, expected a boolean"},
        {"unknown key", R"({"kind":"x"})",
         "unknown field `kind`, expected one of `name`, `type`, `nullable`"},
    };
    for (const Case& c : parameters) {
        EXPECT_EQ(message_without_position<SqlTestParameterFact>(c.input), c.expected) << c.name;
    }
    // For a parameter value the key value must be present but may be null, so a missing value and
    // a null value read differently.
    const Case values[] = {
        {"without value", R"({"name":"id","type":"INT"})", "missing field `value`"},
        {"null value", R"({"name":"id","type":"INT","value":null})", "<read>"},
        {"array of two", R"(["id","INT"])",
         "invalid length 2, expected struct SqlTestParameterValueFact with 3 elements"},
        {"value twice, both null", R"({"value":null,"value":null})", "duplicate field `value`"},
    };
    for (const Case& c : values) {
        EXPECT_EQ(message_without_position<SqlTestParameterValueFact>(c.input), c.expected)
            << c.name;
    }
    // A resource kind may also take the object form, as mode does, and it allows table_fn. A
    // resource needs both kind and name.
    const Case resources[] = {
        {"object form of kind", R"({"kind":{"table_fn":null},"name":"f"})", "<read>"},
        {"array of one", R"(["udf"])",
         "invalid length 1, expected struct TestedResource with 2 elements"},
        {"unknown key", R"({"type":"udf"})", "unknown field `type`, expected `kind` or `name`"},
        {"missing name", R"({"kind":"udf"})", "missing field `name`"},
    };
    for (const Case& c : resources) {
        EXPECT_EQ(message_without_position<TestedResource>(c.input), c.expected) << c.name;
    }
    // Writing a resource puts its kind as a plain string.
    EXPECT_EQ(json::write_compact(TestedResource{DirectTestResourceKind::Udf, "f"}),
              R"({"kind":"udf","name":"f"})");
    // A schema entry is written in object form, even though its array form reads too.
    EXPECT_EQ(json::write_compact(SqlTestParameterFact{"id", "INT", false}),
              R"({"name":"id","type":"INT","nullable":false})");
}

// A scenario has eight fields, and description is the only optional one. An object may leave
// description out, but an array must hold it as null, so a three-element array reports the full 8
// while a seven-element one, which lacks a required list, reports 7. mode is not a scenario key.
TEST(SqlTestFacts, Scenarios) {
    const Case cases[] = {
        {"without description",
         R"({"source_path":"s","ownership_root":"o","name":"n","expected_model_names":[],)"
         R"("assertion_names":[],"assertion_target_model_names":[],"target_model_names":[]})",
         "<read>"},
        {"array with null description", R"(["s","o","n",null,[],[],[],[]])", "<read>"},
        {"array without description", R"(["s","o","n"])",
         "invalid length 3, expected struct SqlScenarioFact with 8 elements"},
        {"array of seven", R"(["s","o","n",null,[],[],[]])",
         "invalid length 7, expected struct SqlScenarioFact with 8 elements"},
        {"array of nine", R"(["s","o","n",null,[],[],[],[],[]])", "trailing characters"},
        {"description number", R"({"description":1})",
         "invalid type: integer `1`, expected a string"},
        {"missing target names",
         R"({"source_path":"s","ownership_root":"o","name":"n","expected_model_names":[],)"
         R"("assertion_names":[],"assertion_target_model_names":[]})",
         "missing field `target_model_names`"},
        {"unknown key", R"({"mode":"model"})",
         "unknown field `mode`, expected one of `source_path`, `ownership_root`, `name`, "
         "`description`, `expected_model_names`, `assertion_names`, "
         "`assertion_target_model_names`, `target_model_names`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_without_position<SqlScenarioFact>(c.input), c.expected) << c.name;
    }
    // Written back, a null description is kept as "description":null rather than dropped.
    auto scenario = json::read<SqlScenarioFact>(R"(["s","o","n",null,["a"],[],[],["b"]])");
    ASSERT_TRUE(scenario) << scenario.error();
    EXPECT_EQ(json::write_compact(*scenario),
              R"({"source_path":"s","ownership_root":"o","name":"n","description":null,)"
              R"("expected_model_names":["a"],"assertion_names":[],)"
              R"("assertion_target_model_names":[],"target_model_names":["b"]})");
}

}  // namespace
}  // namespace vesk::models
