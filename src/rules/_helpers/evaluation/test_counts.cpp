#include <cstdint>
#include <string>

#include "rules/_helpers/evaluation/first_model.hpp"
#include "rules/_helpers/thresholds.hpp"
#include "text/fill.hpp"

namespace vesk::rules::_helpers::evaluation {

// VTRVX201: a selected custom rule whose behaviour no harness case pins can change unnoticed.
// The fault points at the rule's own definition, or at "vesk" when the rule has no source.
void custom_rule_test_coverage(std::span<const models::CustomRule> custom_rules,
                               const models::VeskConfig& config, const SelectedRuleMap& selected,
                               const models::RuleMetadata& rule, FaultCollector& collector) {
    const std::uint32_t required =
        configured_threshold(config, models::ThresholdName::min_custom_rule_test_cases);
    if (required == 0) {
        return;
    }
    for (const models::CustomRule& custom : custom_rules) {
        if (!selected.contains(custom.code) || custom.test_case_count >= required) {
            continue;
        }
        collector.push(models::Fault{rule.code, custom.source.value_or("vesk"),
                                     custom.source_line == 0 ? 1 : custom.source_line,
                                     custom.source_column == 0 ? 1 : custom.source_column,
                                     text::fill("custom rule {} has {} harness cases; {} required",
                                                custom.code, custom.test_case_count, required),
                                     rule.remediation});
    }
}

}  // namespace vesk::rules::_helpers::evaluation
