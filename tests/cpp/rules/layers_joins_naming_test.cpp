// The view-marker, layer, reference, join and column-name checks through evaluate_model. The
// named cases of fixtures/layers.json, joins.json and naming.json run through one loop: each
// gives a model (a model without SQL is evaluated as SELECT 1), a configuration and the selected
// rules, and the faults in the order evaluate_model must return them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "models/model.hpp"
#include "support/read_file.hpp"
#include "support/rule_fixtures.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// One named fixture case. The explanation text in why is read but not checked. faults holds the
// expected faults in evaluation order.
struct ModelCase {
    std::string name;
    std::string why;
    std::vector<std::string> select;
    models::Model model;
    models::VeskConfig config;
    std::vector<test_support::ExpectedFault> faults;
};

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation

// Maps the JSON keys of a fixture case onto ModelCase. name and select must be present, while the
// rest take defaults when absent, so a case can leave out model, config or faults.
template <>
struct vesk::json::Record<vesk::rules::_helpers::evaluation::ModelCase> {
    using R = vesk::rules::_helpers::evaluation::ModelCase;
    static constexpr std::string_view name = "ModelCase";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, required),      field("why", &R::why, defaulted),
        field("select", &R::select, required),  field("model", &R::model, defaulted),
        field("config", &R::config, defaulted), field("faults", &R::faults, defaulted),
    };
};

namespace vesk::rules::_helpers::evaluation {
namespace {

class ModelFixtures : public testing::TestWithParam<const char*> {};

TEST_P(ModelFixtures, FaultsInOrder) {
    const std::string text = test_support::read_file(std::string(VESK_SOURCE_DIR) +
                                                     "/tests/cpp/rules/fixtures/" + GetParam());
    const auto cases = json::read<std::vector<ModelCase>>(text);
    ASSERT_TRUE(cases.has_value()) << cases.error();
    ASSERT_FALSE(cases->empty());
    // Each case is taken by value because its SQL may be filled in below.
    for (ModelCase c : *cases) {
        SCOPED_TRACE(c.name);
        if (c.model.query_sql.empty()) {
            c.model.query_sql = "SELECT 1";
        }
        // The expected faults are completed against the model's path by faults_at. Both sides are
        // compared as compact JSON text, so a mismatch prints readably.
        const test_support::BuiltinRules rules(c.select);
        EXPECT_EQ(
            test_support::shown(test_support::evaluate_alone(c.model, c.config, rules.selected())),
            json::write_compact(rules.faults_at(c.model.relative_path, c.faults)));
    }
}

// Each fixture file runs as its own parameterized test.
INSTANTIATE_TEST_SUITE_P(Families, ModelFixtures,
                         testing::Values("layers.json", "joins.json", "naming.json"));

// One model that breaks every rule of these families, next to the structure checks around the
// view marker: the faults come in step order.
TEST(LayersJoinsNaming, FaultsInStepOrder) {
    // The name, path, recursive CTE, SELECT *, comma and CROSS joins, view materialization,
    // references and date- and flag-like column names each trip at least one selected rule.
    models::Model model;
    model.name = "sales__stg__orders__crm";
    model.relative_path = "models/orders.sql";
    model.query_sql =
        "WITH RECURSIVE tmp AS (SELECT 1 AS n)\n"
        "SELECT * FROM raw.t, tmp CROSS JOIN b JOIN c";
    model.config["materialized"] = json::Value(std::string("view"));
    model.references = {{"ref", "finance__mart__x", std::nullopt}, {"ref", "bad", std::nullopt}};
    model.columns = {{"z_date", "int", std::nullopt, 0},
                     {"is_x", "int", std::nullopt, 0},
                     {"y_at", "int", std::nullopt, 0}};
    models::VeskConfig config;
    config.domains = {"finance"};
    config.retired_source_tokens = {{"crm", "salesforce"}};

    const test_support::BuiltinRules rules({"VTRVS302", "VTRVS401", "VTRVS501", "VTRVL001",
                                            "VTRVL101", "VTRVR001", "VTRVR002", "VTRVR201",
                                            "VTRVR301", "VTRVR401", "VTRVJ001", "VTRVJ101",
                                            "VTRVJ002", "VTRVN001", "VTRVN002", "VTRVN003"});
    const auto faults = test_support::evaluate_alone(model, config, rules.selected());
    ASSERT_TRUE(faults.has_value()) << faults.error();
    std::vector<std::string> codes;
    for (const models::Fault& f : *faults) {
        codes.push_back(f.code);
    }
    // The expected order differs from the order of selection: VTRVJ002 comes before VTRVJ101, and
    // VTRVN003 before VTRVN001. So faults follow step order, not selection order.
    EXPECT_EQ(codes, (std::vector<std::string>{"VTRVS302", "VTRVS401", "VTRVS501", "VTRVL001",
                                               "VTRVL101", "VTRVR001", "VTRVR002", "VTRVR201",
                                               "VTRVR301", "VTRVR401", "VTRVJ001", "VTRVJ002",
                                               "VTRVJ101", "VTRVN003", "VTRVN001", "VTRVN002"}));
}

// Long token and reference lists: each token is looked up, never compared with the whole list.
TEST(LayersJoinsNaming, SourceTokensAgainstLongLists) {
    models::Model model;
    model.name = "finance__stg__orders__erp";
    model.query_sql = "SELECT 1";
    models::VeskConfig config;
    // There are 50,000 approved tokens and references and 50,000 retired tokens. Comparing each
    // reference with the whole list would take 2.5 billion comparisons. Every reference but "late"
    // is approved, and so is the name's token erp, so exactly one fault is expected.
    for (int i = 0; i < 50'000; ++i) {
        const std::string token = "t" + std::to_string(i);
        model.references.push_back({"source", token, std::nullopt});
        config.approved_source_tokens.push_back(token);
        config.retired_source_tokens.emplace("r" + std::to_string(i), "x");
    }
    config.approved_source_tokens.push_back("erp");
    model.references.push_back({"source", "late", std::nullopt});
    const test_support::BuiltinRules rules({"VTRVR201"});
    const auto faults = test_support::evaluate_alone(model, config, rules.selected());
    ASSERT_TRUE(faults.has_value()) << faults.error();
    ASSERT_EQ(faults->size(), 1u);
    EXPECT_EQ((*faults)[0].message,
              "model \"finance__stg__orders__erp\" uses unapproved source token \"late\"");
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
