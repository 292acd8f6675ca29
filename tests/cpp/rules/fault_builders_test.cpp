#include <gtest/gtest.h>

#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/thresholds.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

models::RuleMetadata rule() {
    models::RuleMetadata r;
    r.code = "VTRVS001";
    r.message = "catalogue message";
    r.remediation = "catalogue remediation";
    return r;
}

TEST(FaultBuilders, AnchorAtModelPathAndGivenOrFirstPosition) {
    models::Model model;
    model.relative_path = "models/a.sql";
    const models::RuleMetadata r = rule();

    EXPECT_EQ(fault(r, model, std::nullopt),
              (models::Fault{"VTRVS001", "models/a.sql", 1, 1, "catalogue message",
                             "catalogue remediation"}));
    EXPECT_EQ(fault(r, model, Position{7, 0}).line, 7u);
    EXPECT_EQ(fault(r, model, Position{7, 0}).column, 0u);

    const models::Fault own = custom_fault_impl(model, r, std::nullopt, "own", std::nullopt);
    EXPECT_EQ(own.message, "own");
    EXPECT_EQ(own.remediation, "catalogue remediation");
    EXPECT_EQ(custom_fault_impl(model, r, std::nullopt, "own", "").remediation, "");

    model.relative_path.clear();
    EXPECT_EQ(fault(r, model, std::nullopt).path, "");
    EXPECT_EQ(path_fault("", r, "m", "x"), (models::Fault{"VTRVS001", "", 1, 1, "m", "x"}));
}

TEST(FaultBuilders, SelectedRuleLooksUpTheLiteralCode) {
    const models::RuleMetadata r = rule();
    SelectedRuleMap selected = selected_rule_map({&r});
    EXPECT_EQ(selected_rule(selected, "VTRVS001"), &r);
    EXPECT_EQ(selected_rule(selected, "VTRVS002"), nullptr);
}

TEST(FaultCollector, KeepsPushOrderAndDuplicates) {
    FaultCollector collector;
    const models::Fault a{"VTRVS001", "b", 1, 1, "m", "r"};
    const models::Fault b{"VTRVS000", "a", 1, 1, "m", "r"};
    collector.push(a);
    collector.push(b);
    collector.push(a);
    EXPECT_EQ(std::move(collector).take(), (std::vector<models::Fault>{a, b, a}));
}

TEST(Thresholds, ConfiguredValueElseDefault) {
    models::VeskConfig config;
    EXPECT_EQ(configured_threshold(config, models::ThresholdName::max_enum_container_files), 10u);
    config.thresholds["max_enum_container_files"] = 0;
    EXPECT_EQ(configured_threshold(config, models::ThresholdName::max_enum_container_files), 0u);
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
