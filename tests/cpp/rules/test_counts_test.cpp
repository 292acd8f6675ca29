// The audit and test counts through a whole model evaluation: which models are exempt as
// passthroughs, and which minimum applies to a model's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/main.hpp"
#include "rules/_helpers/thresholds.hpp"
#include "rules/main.hpp"
#include "support/rule_selection.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using test_support::RuleSelection;

constexpr std::string_view import_cte = "WITH orders AS (SELECT * FROM __ref(\"orders\"))\n";

models::Model counted_model(std::string sql, std::size_t references) {
    models::Model model;
    model.name = "orders_view";
    model.relative_path = "models/mart/orders_view.sql";
    model.query_sql = std::move(sql);
    model.references.resize(references, models::Reference{"model", "orders", std::nullopt});
    return model;
}

std::expected<std::vector<models::Fault>, std::string> evaluate_counts(
    const models::Model& model, const models::VeskConfig& config,
    const std::vector<models::ThresholdOverride>& overrides = {}) {
    const RuleSelection rules;
    const auto resolved = resolve_threshold_overrides(overrides);
    EXPECT_TRUE(resolved.has_value());
    const models::EvaluateRequest request;
    return evaluate_model(model, config, rules.select({"VTRVX001", "VTRVX002"}), request,
                          resolved.value_or(std::vector<ResolvedThresholdOverride>{}), false);
}

TEST(TestCounts, PassthroughModelsAreExempt) {
    struct Case {
        std::string_view name;
        std::string sql;
        std::size_t references = 1;
        bool passthrough = false;
    };
    const std::string cte(import_cte);
    const std::vector<Case> cases{
        {"lone star from the import", cte + "SELECT * FROM orders", 1, true},
        {"plain columns, aliased or not", cte + "SELECT a, o.b AS c FROM orders AS o", 1, true},
        {"qualified star", cte + "SELECT o.* FROM orders o", 1, true},
        {"ORDER BY, LIMIT and DISTINCT are not looked at",
         cte + "SELECT DISTINCT * FROM orders ORDER BY a LIMIT 5", 1, true},
        {"no reference", cte + "SELECT * FROM orders", 0},
        {"two references", cte + "SELECT * FROM orders", 2},
        {"a commented-out call is a second call",
         cte + "-- __ref(\"old_orders\")\nSELECT * FROM orders"},
        {"no CTE", "SELECT * FROM __ref(\"orders\")"},
        {"two CTEs", cte + ", kept AS (SELECT * FROM orders)\nSELECT * FROM kept"},
        {"import with logic",
         "WITH orders AS (SELECT * FROM __ref(\"orders\") WHERE a > 0)\nSELECT * FROM orders"},
        {"import with a PREWHERE",
         "WITH orders AS (SELECT * FROM __ref(\"orders\") PREWHERE a > 0)\nSELECT * FROM orders"},
        {"reads another name", cte + "SELECT * FROM Orders"},
        {"reads a join", cte + "SELECT * FROM orders JOIN x ON orders.a = x.a"},
        {"reads two entries", cte + "SELECT * FROM orders, x"},
        {"filters", cte + "SELECT * FROM orders WHERE a > 0"},
        {"filters first", cte + "SELECT * FROM orders PREWHERE a > 0"},
        {"groups", cte + "SELECT a FROM orders GROUP BY a"},
        {"has HAVING", cte + "SELECT a FROM orders HAVING a > 0"},
        {"computes", cte + "SELECT a + 1 AS b FROM orders"},
        {"star beside a column", cte + "SELECT *, a FROM orders"},
    };
    for (const Case& c : cases) {
        const auto faults = evaluate_counts(counted_model(c.sql, c.references), {});
        ASSERT_TRUE(faults.has_value()) << c.name << ": " << faults.error();
        if (c.passthrough) {
            EXPECT_TRUE(faults->empty()) << c.name;
            continue;
        }
        ASSERT_EQ(faults->size(), 2u) << c.name;
        EXPECT_EQ((*faults)[0].message, "model \"orders_view\" has 0 audits; 1 required") << c.name;
        EXPECT_EQ((*faults)[1].message, "model \"orders_view\" has 0 tests; 1 required") << c.name;
    }
}

TEST(TestCounts, MinimumsFromConfigurationAndMatchingOverrides) {
    const RuleSelection rules;
    struct Case {
        std::string_view name;
        std::string path;
        std::uint32_t audits = 0;
        std::uint32_t tests = 0;
        std::vector<models::ThresholdOverride> overrides;
        std::vector<models::Fault> expected;
    };
    const auto fault = [&](std::string code, std::string path, std::string message) {
        return models::Fault{code, std::move(path),    1,
                             1,    std::move(message), rules.rule(code).remediation};
    };
    const models::ThresholdOverride mart_needs_no_tests{
        {"models/mart/**"}, {{"min_tests_per_model", 0}}, "marts are tested downstream"};
    const std::vector<Case> cases{
        {"override to 0 for the mart", "models/mart/a.sql", 1, 0, {mart_needs_no_tests}, {}},
        {"configured 2 elsewhere",
         "models/staging/a.sql",
         1,
         1,
         {mart_needs_no_tests},
         {fault("VTRVX002", "models/staging/a.sql", "model \"m\\\"1\" has 1 tests; 2 required")}},
        {"last naming override wins; another name changes nothing",
         "models/mart/a.sql",
         0,
         0,
         {{{"models/**"}, {{"min_tests_per_model", 5}}, ""},
          {{"models/mart/*"}, {{"min_tests_per_model", 3}}, ""},
          {{"models/mart/a.sql"}, {{"min_audits_per_model", 4}}, ""},
          {{"models/other/**"}, {{"min_tests_per_model", 9}}, ""}},
         {fault("VTRVX001", "models/mart/a.sql", "model \"m\\\"1\" has 0 audits; 4 required"),
          fault("VTRVX002", "models/mart/a.sql", "model \"m\\\"1\" has 0 tests; 3 required")}},
        {"enough of both", "models/staging/a.sql", 1, 2, {}, {}},
    };
    models::VeskConfig config;
    config.thresholds["min_tests_per_model"] = 2;
    for (const Case& c : cases) {
        models::Model model = counted_model("SELECT a FROM t", 1);
        model.name = "m\"1";
        model.relative_path = c.path;
        model.declared_audit_count = c.audits;
        model.targeting_test_count = c.tests;
        const auto faults = evaluate_counts(model, config, c.overrides);
        ASSERT_TRUE(faults.has_value()) << c.name;
        EXPECT_EQ(*faults, c.expected) << c.name;
    }
}

TEST(TestCounts, TestRemediationCarriesTheGuidance) {
    const auto faults = evaluate_counts(counted_model("SELECT a FROM t", 1), {});
    ASSERT_TRUE(faults.has_value());
    ASSERT_EQ(faults->size(), 2u);
    const RuleSelection rules;
    EXPECT_EQ((*faults)[1].remediation, rules.rule("VTRVX002").remediation);
    EXPECT_EQ((*faults)[1].remediation.size(), 633u);
}

TEST(TestCounts, RequiredZeroNeverFaults) {
    models::VeskConfig config;
    config.thresholds["min_audits_per_model"] = 0;
    config.thresholds["min_tests_per_model"] = 0;
    const auto faults = evaluate_counts(counted_model("SELECT a FROM t", 1), config);
    ASSERT_TRUE(faults.has_value());
    EXPECT_TRUE(faults->empty());
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
