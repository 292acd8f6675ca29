// The project-level checks that `first_model_checks` (rules/main.hpp) runs once per request,
// inside the evaluation of the first model: duplicate enum domains, the folder of public
// declarations, and the test cases of selected custom rules. They read only the request, its
// configuration and the selection, never a model.
//
//   duplicate_enums(request, *rule, collector);
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "models/configuration/config.hpp"
#include "models/custom_rule.hpp"
#include "models/evaluate_request.hpp"
#include "models/rule_metadata.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::evaluation {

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
