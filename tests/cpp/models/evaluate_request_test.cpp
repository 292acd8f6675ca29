// The evaluation request: its default, the nested readers (configuration, scope index, facts,
// custom rules and host) failing the whole read with their own messages, and the nesting limit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "models/evaluate_request.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

TEST(EvaluateRequest, DefaultRequest) {
    const EvaluateRequest request;
    EXPECT_EQ(request.version, 1u);
    EXPECT_EQ(request.project_dir, ".");
    EXPECT_EQ(request.config, VeskConfig{});
    EXPECT_TRUE(request.config.cache.enabled);
    EXPECT_EQ(request.config.layout.levels.size(), 4u);
    EXPECT_EQ(request.scope_index, ScopeIndexFacts{});
    EXPECT_TRUE(request.models.empty() && request.sql_tests.empty() &&
                request.sql_scenarios.empty() && request.public_enums.empty() &&
                request.public_constants.empty() && request.custom_rules.empty());
    EXPECT_FALSE(request.custom_host || request.project_fingerprint);

    // An empty object, an empty array and one padded with \r, \n and \t all read as the default
    // request.
    for (std::string_view text : {"{}", "[]", " \r\n\t{ } \n"}) {
        EXPECT_EQ(read_evaluate_request(text), request) << text;
    }
    // A null custom_host or project_fingerprint reads as absent. The array form gives all twelve
    // values in declared order. Inside it the scope index is itself an eleven-value array, whose
    // last value is six completeness flags.
    for (std::string_view text : {R"({"custom_host":null,"project_fingerprint":null})",
                                  R"([1,".",{},[],[],[],[],[],)"
                                  R"([2,[],[],[],[],[],[],[],[],false,[false,false,false,false,)"
                                  R"(false,false]],[],null,null])"}) {
        EXPECT_EQ(read_evaluate_request(text), request) << text;
    }
}

TEST(EvaluateRequest, ShortArrayKeepsTheRestOfTheDefault) {
    // A three-value array sets version, project_dir and config, and the remaining nine values keep
    // their defaults.
    auto request = read_evaluate_request(R"([1, "/work/project", {}])");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->project_dir, "/work/project");
    EXPECT_EQ(request->config, VeskConfig{});
    EXPECT_EQ(request->scope_index, ScopeIndexFacts{});

    // An empty fingerprint string counts as present, so it stays distinct from a null or missing
    // one.
    auto fingerprint = read_evaluate_request(R"({"project_fingerprint":""})");
    ASSERT_TRUE(fingerprint) << fingerprint.error();
    EXPECT_EQ(fingerprint->project_fingerprint, std::optional<std::string>(""));
}

TEST(EvaluateRequest, EveryPartReads) {
    // The sql_tests entry uses the seventeen-value array form, and the enum member gives no value,
    // so it reads as a null json::Value. The custom rule's seven values leave source empty.
    // "cache":{} inside config turns the cache off.
    auto request = read_evaluate_request(R"({
      "version": 1, "project_dir": "proj",
      "config": {"select": ["VTRV"], "cache": {}},
      "models": [{"name": "orders", "columns": [{"name": "id", "data_type": "INT"}]}],
      "sql_tests": [["t.sql", "tests", 0, "t", null, null, null, null, null, [], [], "macro",
                     [], [], [], ["m"], [[{"macro": null}, "f"]]]],
      "sql_scenarios": [{"source_path": "s.sql", "ownership_root": "tests", "name": "s",
                         "expected_model_names": [], "assertion_names": [],
                         "assertion_target_model_names": [], "target_model_names": []}],
      "public_enums": [{"name": "status", "members": [{"name": "open"}]}],
      "public_constants": [["limit", "c.sql", [], 10, "INT", null]],
      "scope_index": {"schema_version": 2, "ownership_roots": [], "declarations": [],
                      "resources": [["r", "function", "f", "fns/f.sql", "fns", null]],
                      "usages": [], "grants": [], "visibility": [], "inaccessible": [],
                      "diagnostics": [], "complete": false,
                      "completeness": [true, true, true, true, true, true]},
      "custom_rules": [["XVTRVA001", "fam", "slug", "msg", "fix", true, "1.0"]],
      "custom_host": {"program": "python3", "arguments": [], "timeout_millis": 0,
                      "runtime_version": "", "payload": null},
      "project_fingerprint": "abc"
    })");
    ASSERT_TRUE(request) << request.error();
    EXPECT_EQ(request->project_dir, "proj");
    EXPECT_EQ(request->config.select, std::vector<std::string>{"VTRV"});
    EXPECT_FALSE(request->config.cache.enabled);
    ASSERT_EQ(request->models.size(), 1u);
    EXPECT_EQ(request->models[0].columns.at(0).type, "INT");
    ASSERT_EQ(request->sql_tests.size(), 1u);
    EXPECT_EQ(request->sql_tests[0].mode, SqlTestMode::Macro);
    EXPECT_TRUE(request->sql_tests[0].parameters.empty());
    EXPECT_EQ(request->sql_tests[0].tested_resources.at(0).kind, DirectTestResourceKind::Macro);
    EXPECT_EQ(request->sql_scenarios.at(0).name, "s");
    EXPECT_EQ(request->public_enums.at(0).members.at(0).value, json::Value());
    EXPECT_EQ(request->public_constants.at(0).value, json::Value(10));
    // The resource's second value, "function", gives ResourceKind::Function.
    EXPECT_EQ(request->scope_index.resources.at(0).kind, ResourceKind::Function);
    ASSERT_EQ(request->custom_rules.size(), 1u);
    EXPECT_TRUE(request->custom_rules[0].enabled_by_default);
    EXPECT_FALSE(request->custom_rules[0].source.has_value());
    ASSERT_TRUE(request->custom_host);
    EXPECT_TRUE(request->custom_host->payload.is_null());
    EXPECT_EQ(request->project_fingerprint, std::optional<std::string>("abc"));
}

TEST(EvaluateRequest, CustomHostArrayFormMatchesObjectForm) {
    // 18446744073709551615 is the u64 maximum and is accepted for timeout_millis. The payload is
    // kept as a json::Value in member order, so b is still written before a.
    auto object =
        read_evaluate_request(R"({"custom_host":{"program":"py","arguments":["-m","host"],)"
                              R"("timeout_millis":18446744073709551615,"runtime_version":"1",)"
                              R"("payload":{"b":1,"a":1.0}}})");
    ASSERT_TRUE(object) << object.error();
    auto array = read_evaluate_request(
        R"({"custom_host":["py",["-m","host"],18446744073709551615,"1",{"b":1,"a":1.0}]})");
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(*array, *object);
    ASSERT_TRUE(object->custom_host);
    EXPECT_EQ(json::write_compact(object->custom_host->payload), R"({"b":1,"a":1.0})");
}

TEST(EvaluateRequest, Failures) {
    // When a document has two errors, the first one in document order is reported. The scope index
    // error wins over the later bad version, and the string version is reported before the
    // unfinished models array is reached. Keys are case-sensitive, and a repeated key fails even
    // when both values are null. The rows expecting "<read>", for versions 0 and 4294967295, share
    // that text with the 123-deep document in NestingLimit.
    const Case cases[] = {
        {"empty text", "", "EOF while parsing a value at line 1 column 0"},
        {"string", R"("x")", "invalid type: string \"x\", expected struct EvaluateRequest"},
        {"text after the document", "{} x", "trailing characters"},
        {"thirteen values",
         R"([1,".",{},[],[],[],[],[],)"
         R"([2,[],[],[],[],[],[],[],[],false,[false,false,false,false,)"
         R"(false,false]],[],null,null,null])",
         "trailing characters"},
        {"models null", R"({"models":null})", "invalid type: null, expected a sequence"},
        {"config null", R"({"config":null})", "invalid type: null, expected struct VeskConfig"},
        {"scope index null", R"({"scope_index":null})",
         "invalid type: null, expected struct ScopeIndexFacts"},
        {"project dir null", R"({"project_dir":null})", "invalid type: null, expected a string"},
        {"version zero", R"({"version":0})", "<read>"},
        {"version at the top", R"({"version":4294967295})", "<read>"},
        {"version negative", R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
        {"version above u32", R"({"version":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {"version boolean", R"({"version":true})", "invalid type: boolean `true`, expected u32"},
        {"version fraction", R"({"version":1.5})",
         "invalid type: floating point `1.5`, expected u32"},
        {"key in other case", R"({"Version":1})",
         "unknown field `Version`, expected one of `version`, `project_dir`, `config`, `models`, "
         "`sql_tests`, `sql_scenarios`, `public_enums`, `public_constants`, `scope_index`, "
         "`custom_rules`, `custom_host`, `project_fingerprint`"},
        {"models twice", R"({"models":[],"models":[]})", "duplicate field `models`"},
        {"custom host twice as null", R"({"custom_host":null,"custom_host":null})",
         "duplicate field `custom_host`"},
        {"fingerprint twice as null", R"({"project_fingerprint":null,"project_fingerprint":"a"})",
         "duplicate field `project_fingerprint`"},
        {"model given as string", R"({"models":["orders"]})",
         "invalid type: string \"orders\", expected struct Model"},
        {"config unknown key", R"({"config":{"selects":[]}})",
         "unknown field `selects`, expected one of `select`, `ignore`, `thresholds`, "
         "`threshold_overrides`, `rule_options`, `rule_exceptions`, `rule_ignores`, "
         "`select_star_allow`, `rule_paths`, `rule_modules`, `domains`, "
         "`approved_source_tokens`, `retired_source_tokens`, `cte_name_whitelist`, "
         "`cte_name_denylist`, `sql_tests`, `layout`, `cache`"},
        {"sql test without mode", R"({"sql_tests":[["s","o",0,"n",null]]})",
         "invalid length 11, expected struct SqlTestFact with 17 elements"},
        {"custom rule of five texts", R"({"custom_rules":[["a","b","c","d","e"]]})",
         "invalid length 6, expected struct CustomRule with 14 elements"},
        {"custom rule owner null", R"({"custom_rules":[{"owner":null}]})",
         "invalid type: null, expected a string"},
        {"custom rule without code and fingerprint",
         R"({"custom_rules":[{"family":"f","slug":"s","message":"m","remediation":"r"}]})",
         "missing field `code`"},
        {"custom host empty object", R"({"custom_host":{}})", "missing field `program`"},
        {"custom host empty array", R"({"custom_host":[]})",
         "invalid length 0, expected struct CustomHostSpec with 5 elements"},
        {"custom host number", R"({"custom_host":5})",
         "invalid type: integer `5`, expected struct CustomHostSpec"},
        {"custom host without payload",
         R"({"custom_host":{"program":"p","arguments":[],"timeout_millis":1,)"
         R"("runtime_version":"1"}})",
         "missing field `payload`"},
        {"custom host timeout negative", R"({"custom_host":{"timeout_millis":-5}})",
         "invalid value: integer `-5`, expected u64"},
        {"custom host unknown key", R"({"custom_host":{"args":[]}})",
         "unknown field `args`, expected one of `program`, `arguments`, `timeout_millis`, "
         "`runtime_version`, `payload`"},
        {"scope index version three before anything",
         R"({"scope_index":{"schema_version":3,"resources":null}})",
         "unsupported scope metadata schema version 3; expected 2"},
        {"scope index failure before a later type error",
         R"({"scope_index":{"schema_version":2,"usages":[{"kind":"Runtime"}]},"version":"x"})",
         "unknown variant `Runtime`, expected one of `runtime`, `generated`, "
         "`declaration_dependency`"},
        {"type error before a later syntax error", R"({"version":"1", "models": [)",
         "invalid type: string \"1\", expected u32"},
    };
    // Expected texts without " at line " are compared against the message with its position
    // removed, so most rows check only the wording.
    for (const Case& c : cases) {
        std::string message = message_of(read_evaluate_request(c.input));
        if (!std::string_view(c.expected).contains(" at line ")) {
            message = without_position(message);
        }
        EXPECT_EQ(message, c.expected) << c.name;
    }
}

TEST(EvaluateRequest, ScopeIndexFailureKeepsItsPosition) {
    EXPECT_EQ(message_of(read_evaluate_request(
                  "{\n  \"version\": 1,\n  \"scope_index\": {\"schema_version\": 3}\n}")),
              "unsupported scope metadata schema version 3; expected 2 at line 3 column 38");
}

// Depth is counted from the top of the document: request, models, model, config and then the
// setting's own arrays.
TEST(EvaluateRequest, NestingLimit) {
    // The request object, models array, model object and config object count as four levels. So
    // nested(123) reaches 127 levels and reads, while nested(124) reaches 128 and fails.
    auto nested = [](std::size_t arrays) {
        return R"({"models":[{"config":{"k":)" + std::string(arrays, '[') +
               std::string(arrays, ']') + "}}]}";
    };
    EXPECT_EQ(message_of(read_evaluate_request(nested(123))), "<read>");
    EXPECT_EQ(without_position(message_of(read_evaluate_request(nested(124)))),
              "recursion limit exceeded");
    // A 100000-deep document gets the same error as the one a single level past the limit.
    EXPECT_EQ(without_position(message_of(read_evaluate_request(nested(100000)))),
              "recursion limit exceeded");
    // Here the second { stands where a member name must be, so the key error comes long before the
    // depth limit, and the 100000 braces are never closed.
    EXPECT_EQ(without_position(message_of(read_evaluate_request(
                  R"({"public_enums":[{"members":[{"value":)" + std::string(100000, '{')))),
              "key must be a string");
}

}  // namespace
}  // namespace vesk::models
