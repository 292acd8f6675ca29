// Models written in warehouse dialects, evaluated with every built-in rule: the dialect's own
// forms (ClickHouse's ARRAY JOIN and FINAL) bring no fault of their own, and the faults a reader
// expects still come where the rules look through them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "models/model.hpp"
#include "support/rule_fixtures.hpp"
#include "support/rule_selection.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using test_support::ExpectedFault;

struct DialectCase {
    std::string name;
    std::string sql;
    std::vector<ExpectedFault> faults;
};

TEST(DialectModels, EveryBuiltInRuleOnArrayJoinAndFinal) {
    // The model declares no contract, audits or tests, which every row reports.
    const ExpectedFault contract{"VTRVR401", 1, 1,
                                 "models must declare an enforced output contract", std::nullopt};
    const ExpectedFault audits{
        "VTRVX001", 1, 1, "model \"web__mart__page_tags\" has 0 audits; 1 required", std::nullopt};
    const ExpectedFault tests{
        "VTRVX002", 1, 1, "model \"web__mart__page_tags\" has 0 tests; 1 required", std::nullopt};
    const std::string unconstrained =
        "non-cross joins must declare a constraining ON or USING relationship";
    const std::vector<DialectCase> cases{
        {"ARRAY JOIN and FINAL over imported models: no table or join fault",
         "with events as (\n"
         "    select * from __ref('stg_page_events') final\n"
         "),\n"
         "\n"
         "sessions as (\n"
         "    select * from __ref('stg_sessions') as s final\n"
         "),\n"
         "\n"
         "tagged as (\n"
         "    select e.site_id, e.session_id, tag, s.device\n"
         "    from events as e\n"
         "    array join e.tags as tag\n"
         "    left any join sessions as s on s.session_id = e.session_id\n"
         "    left array join s.experiments.names as experiment\n"
         "    prewhere e.site_id > 0\n"
         ")\n"
         "\n"
         "select site_id, session_id, tag, device\n"
         "from tagged",
         {contract, audits, tests}},
        {"a raw qualified table read FINAL, a join without ON beside an ARRAY JOIN",
         "with events as (\n"
         "    select e.site_id, tag\n"
         "    from analytics.page_events as e final\n"
         "    array join e.tags as tag\n"
         "    join analytics.sites\n"
         ")\n"
         "\n"
         "select site_id, tag\n"
         "from events",
         {{"VTRVL101", 3, 10,
           "raw qualified table \"analytics.page_events\" bypasses the Vantorel graph",
           std::nullopt},
          {"VTRVL101", 5, 10, "raw qualified table \"analytics.sites\" bypasses the Vantorel graph",
           std::nullopt},
          contract,
          {"VTRVJ101", 2, 5, unconstrained, std::nullopt},
          audits,
          tests}},
    };
    const test_support::RuleSelection selection;
    const SelectedRuleMap selected = selection.select_all();
    const test_support::BuiltinRules builtin({});
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.name);
        models::Model model;
        model.name = "web__mart__page_tags";
        model.relative_path = "models/web/mart/web__mart__page_tags.sql";
        model.query_sql = c.sql;
        model.authored_sql = c.sql;
        model.config["materialized"] = json::Value(std::string("table"));
        const auto faults = test_support::evaluate_alone(model, models::VeskConfig{}, selected);
        EXPECT_EQ(test_support::shown(faults),
                  json::write_compact(builtin.faults_at(model.relative_path, c.faults)));
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
