// The cache identity of a model: fixed values, and a change of anything it covers.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/_helpers/evaluation.hpp"
#include "json/main.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

// A minimal model holding only name, path and query, used as the baseline that each test changes.
models::Model plain_model() {
    auto model = json::read<models::Model>(
        R"({"name":"m","relative_path":"models/m.sql","query_sql":"SELECT 1 AS a"})");
    // Dereferenced without a check because the fixed JSON text is expected to parse.
    return *model;
}

TEST(ModelCacheIdentity, KnownValues) {
    const models::Model model = plain_model();
    // The second argument is the rule pack text; std::nullopt for the project part gives the local
    // identity.
    auto local = model_cache_identity(model, "RP", std::nullopt);
    ASSERT_TRUE(local) << local.error();
    // These are fixed values, so any change to how the identity is built shows up as a mismatch
    // here.
    EXPECT_EQ(*local, "62fcf3e82e4d03a44e7011ac268864b8eed4c2eeb3ddf3a78e099a0ec475aa8d");
    auto with_project = model_cache_identity(
        model, "RP", "6337b62b2b954c25f66ee635cc7f9c284ea69faff1c3348bc8d39c9ff86ac1da");
    ASSERT_TRUE(with_project);
    EXPECT_EQ(*with_project, "63729597dc46add801cf1fb47389d5e7fc367a8694499d215e127a165efb5069");
}

// Identities that cache files already on disk carry: a change of how the identity is written
// must keep every one of them, or every user's cache misses once.
TEST(ModelCacheIdentity, TrickyModelsKeepTheirKnownIdentities) {
    struct Case {
        std::string name;
        std::string model_json;
        std::string identity;
    };
    // Quotes, backslashes and control bytes on both sides of the 8- and 16-byte steps of the
    // escape scan.
    std::string long_sql = "SELECT ";
    for (int i = 0; i < 6; ++i) {
        long_sql += R"(\"abcdefghijklm\\nopq\u0001rstuvwxyz0123456789\t)";
    }
    // Cases cover non-ASCII text and surrogate pairs, control bytes, nested config objects with
    // unsorted keys, extreme integers and floats such as the largest uint64 and smallest int64,
    // and lists with optional fields left out.
    const std::vector<Case> cases = {
        {"unicode, escapes and control bytes in every text",
         R"({"name":"m\u00e9\u4e2d\ud83d\ude00","relative_path":"models/\u00e9/m.sql",)"
         R"("query_sql":"SELECT '\"q\"' AS a -- \\ back\tslash\n/* \u00e9 */",)"
         R"("authored_sql":"\u0000\u0001\u001f\u007f\b\f\r/"})",
         "0419386767b5e17eedbc062642e9bfc7f3ec158de7ac5bdd7c95f96c8b79191f"},
        {"nested config maps with unsorted keys",
         R"({"relative_path":"m.sql","config":{"z":{"b":1,"a":{"d":[{"y":1,"x":2}],"c":null}},)"
         R"("A":[],"m":{},"a_b":{"ab":0,"a_b":1,"a":2,"B":3}}})",
         "fbd6a718e553dd81040791dad0d244f0caba96f7a694f4054968db95356aa453"},
        {"numbers of every kind",
         R"({"relative_path":"m.sql","config":{"u":18446744073709551615,)"
         R"("i":-9223372036854775808,"zero":0,"small":1.5e-7,"big":1e16,"negative_zero":-0.0,)"
         R"("whole":1e15,"tenth":0.1,"t":true,"f":false,"n":null,"one":1.0},)"
         R"("declared_audit_count":4294967295,"targeting_test_count":7,)"
         R"("columns":[{"name":"a","audit_count":4294967295,"nullable":false}]})",
         "44424598d70bbc1f8082f682625f707033c879ed976f7266949b40c5e0f1fb4f"},
        {"empty lists and absent optionals",
         R"({"relative_path":"m.sql","references":[{"ref_kind":"ref","ref_name":"a"},)"
         R"({"ref_kind":"source","ref_name":"b","ref_package":"p"}],)"
         R"("columns":[{"name":"a"},{"data_type":"INT"}],"enum_columns":[],)"
         R"("enum_declarations":[{"name":"e","members":[{"name":"x"},{"name":"y","value":{"k":[],"j":{}}}]}],)"
         R"("constant_declarations":[{"name":"c","value":null},{"name":"d","value":{"b":[1,-2],"a":"v"},)"
         R"("value_type":"json","render_as":"literal"}]})",
         "26969d797738e8139af0304409ed1e00a50d2f97b42787774cb03c9c6aff60d1"},
        {"long text across the scan steps",
         R"({"relative_path":"models/long.sql","query_sql":")" + long_sql + R"("})",
         "f4e30e62778541b28508e054bbc0caa6476a9c77c0142cb3ccc0eba5c09f69e1"},
    };
    for (const Case& c : cases) {
        auto model = json::read<models::Model>(c.model_json);
        ASSERT_TRUE(model) << c.name << ": " << model.error();
        auto local = model_cache_identity(*model, "RP", std::nullopt);
        ASSERT_TRUE(local) << c.name << ": " << local.error();
        EXPECT_EQ(*local, c.identity) << c.name;
    }
}

TEST(ModelCacheIdentity, EveryKeyTheRulePackAndTheProjectChangeIt) {
    using Change = std::function<void(models::Model&)>;
    // Each change touches one model field; every resulting identity must differ from the baseline
    // and from all the others.
    const std::vector<Change> changes{
        [](models::Model& m) { m.name = "n"; },
        [](models::Model& m) { m.relative_path = "models/n.sql"; },
        [](models::Model& m) { m.query_sql += " "; },
        [](models::Model& m) { m.authored_sql = "x"; },
        [](models::Model& m) { m.config["materialized"] = json::Value("view"); },
        [](models::Model& m) {
            m.references.push_back({"ref", "a", std::nullopt});
        },
        [](models::Model& m) {
            m.columns.push_back({"a", "INT", std::nullopt, 0});
        },
        [](models::Model& m) { m.enum_columns.push_back("status"); },
        [](models::Model& m) { m.enum_declarations.push_back({}); },
        [](models::Model& m) { m.constant_declarations.push_back({}); },
        [](models::Model& m) { m.declared_audit_count = 1; },
        [](models::Model& m) { m.targeting_test_count = 1; },
    };
    // seen starts with the baseline identity.
    std::set<std::string> seen{*model_cache_identity(plain_model(), "RP", std::nullopt)};
    for (const Change& change : changes) {
        models::Model model = plain_model();
        change(model);
        seen.insert(*model_cache_identity(model, "RP", std::nullopt));
    }
    seen.insert(*model_cache_identity(plain_model(), "RQ", std::nullopt));
    seen.insert(*model_cache_identity(plain_model(), "RP", "model-locals"));
    // 1 baseline plus 12 changes plus the rule pack and project variants makes 15, which equals
    // changes.size() + 3 only if every identity is distinct.
    EXPECT_EQ(seen.size(), changes.size() + 3);
}

TEST(ModelCacheIdentity, AnAbsolutePathFailsTheRequest) {
    models::Model model = plain_model();
    // A leading slash makes the path absolute, so the identity fails with an error instead of
    // producing a value.
    model.relative_path = "/abs.sql";
    auto identity = model_cache_identity(model, "RP", std::nullopt);
    ASSERT_FALSE(identity);
    EXPECT_EQ(identity.error(),
              "invalid vesk lifecycle: path must be repository-relative POSIX text: /abs.sql");
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
