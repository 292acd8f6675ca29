// The test-count checks: the audits and unit tests a model needs, unless it only passes one
// dependency through; and, in the first model's evaluation only, the harness cases of selected
// custom rules.
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/first_model.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "rules/_helpers/thresholds.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::evaluation {

namespace {

// One fault when the model has fewer than its required number of audits or tests; the
// threshold overrides that match the model's path may change the requirement, 0 switching the
// check off.
void check_minimum(Context& context, const models::RuleMetadata& rule, models::ThresholdName name,
                   std::uint32_t count, std::string_view message) {
    const std::uint32_t required = model_threshold(context.config, context.threshold_overrides,
                                                   name, context.model.relative_path);
    if (count < required) {
        context.collector.push(custom_fault_impl(
            context.model, rule, std::nullopt,
            text::fill(message, text::quoted(context.model.name), count, required), std::nullopt));
    }
}

}  // namespace

// A passthrough model re-exposes one dependency unchanged: one reference, one dependency call,
// one clean import CTE, and a terminal SELECT that reads that CTE and carries no logic. Its
// dependency's audits and tests already cover it. Passes: WITH src AS (SELECT * FROM
// __ref("a")) SELECT * FROM src; a WHERE in the terminal SELECT makes the model regular.
bool is_passthrough(Context& context) {
    const ModelClassification& classification = context.classification;
    if (context.model.references.size() != 1 || classification.calls.size() != 1 ||
        classification.ctes.size() != 1 || !classification.ctes.front().clean_import) {
        return false;
    }
    const sql::Select* terminal =
        select_reading_only(context.query, classification.ctes.front().name);
    return terminal != nullptr && carries_no_logic(*terminal);
}

// VTRVX001: audits gate promotion when bad rows appear. Fails: a regular model with no audits.
void minimum_audits(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVX001");
    if (rule == nullptr || context.passthrough()) {
        return;
    }
    check_minimum(context, *rule, models::ThresholdName::min_audits_per_model,
                  context.model.declared_audit_count, "model {} has {} audits; {} required");
}

// VTRVX002: unit tests pin what a model's transformation does. Fails: a regular model with no
// test targeting it.
void minimum_tests(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVX002");
    if (rule == nullptr || context.passthrough()) {
        return;
    }
    check_minimum(context, *rule, models::ThresholdName::min_tests_per_model,
                  context.model.targeting_test_count, "model {} has {} tests; {} required");
}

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
