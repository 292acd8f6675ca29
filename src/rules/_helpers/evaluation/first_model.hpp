// The project-level checks that run once per request, inside the evaluation of the first model:
// duplicate enum domains, the folder of public declarations, and the test cases of selected
// custom rules. They read only the request, its configuration and the selection, never a
// model, so the engine can run them on their own when the first model's faults come from the
// cache, and drop these codes from cached faults of a model that is no longer first.
//
//   first_model_checks(request, request.config, selected, collector);
//   auto code = std::ranges::find(first_model_codes, fault.code);  // end() unless project-level
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "models/configuration/config.hpp"
#include "models/custom_rule.hpp"
#include "models/evaluate_request.hpp"
#include "models/rule_metadata.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::evaluation {

// The codes that only `first_model_checks` produces, in the order it runs them.
inline constexpr std::array<std::string_view, 3> first_model_codes{"VTRVH101", "VTRVH201",
                                                                   "VTRVX201"};

// VTRVH101, VTRVH201 and VTRVX201, in this order, each only when selected.
void first_model_checks(const models::EvaluateRequest& request, const models::VeskConfig& config,
                        const SelectedRuleMap& selected, FaultCollector& collector);

// VTRVH101: a public or model enum whose members equal an earlier declaration's.
void duplicate_enums(const models::EvaluateRequest& request, const models::RuleMetadata& rule,
                     FaultCollector& collector);

// VTRVH201: a public enum or constant outside a configured domain folder.
void declaration_domain_placement(const models::EvaluateRequest& request,
                                  std::span<const std::string> domains,
                                  const models::RuleMetadata& rule, FaultCollector& collector);

// VTRVX201: a selected custom rule with fewer test cases than the configured minimum.
void custom_rule_test_coverage(std::span<const models::CustomRule> custom_rules,
                               const models::VeskConfig& config, const SelectedRuleMap& selected,
                               const models::RuleMetadata& rule, FaultCollector& collector);

}  // namespace vesk::rules::_helpers::evaluation
