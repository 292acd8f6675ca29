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

models::Model plain_model() {
    auto model = json::read<models::Model>(
        R"({"name":"m","relative_path":"models/m.sql","query_sql":"SELECT 1 AS a"})");
    return *model;
}

TEST(ModelCacheIdentity, KnownValues) {
    const models::Model model = plain_model();
    auto local = model_cache_identity(model, "RP", std::nullopt);
    ASSERT_TRUE(local) << local.error();
    EXPECT_EQ(*local, "62fcf3e82e4d03a44e7011ac268864b8eed4c2eeb3ddf3a78e099a0ec475aa8d");
    auto with_project = model_cache_identity(
        model, "RP", "6337b62b2b954c25f66ee635cc7f9c284ea69faff1c3348bc8d39c9ff86ac1da");
    ASSERT_TRUE(with_project);
    EXPECT_EQ(*with_project, "63729597dc46add801cf1fb47389d5e7fc367a8694499d215e127a165efb5069");
}

TEST(ModelCacheIdentity, EveryKeyTheRulePackAndTheProjectChangeIt) {
    using Change = std::function<void(models::Model&)>;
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
    std::set<std::string> seen{*model_cache_identity(plain_model(), "RP", std::nullopt)};
    for (const Change& change : changes) {
        models::Model model = plain_model();
        change(model);
        seen.insert(*model_cache_identity(model, "RP", std::nullopt));
    }
    seen.insert(*model_cache_identity(plain_model(), "RQ", std::nullopt));
    seen.insert(*model_cache_identity(plain_model(), "RP", "model-locals"));
    EXPECT_EQ(seen.size(), changes.size() + 3);
}

TEST(ModelCacheIdentity, AnAbsolutePathFailsTheRequest) {
    models::Model model = plain_model();
    model.relative_path = "/abs.sql";
    auto identity = model_cache_identity(model, "RP", std::nullopt);
    ASSERT_FALSE(identity);
    EXPECT_EQ(identity.error(),
              "invalid vesk lifecycle: path must be repository-relative POSIX text: /abs.sql");
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
