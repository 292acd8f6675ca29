// The rules' public entry points for the evaluation road.
//
//   auto ruleset = rules::fingerprint(*selection, request.config);  // 64 hex digits
//   auto project_faults = rules::evaluate_project(selected, request);  // before any model
#pragma once

#include <expected>
#include <span>
#include <string>

#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/rule_metadata.hpp"
#include "rules/models.hpp"

namespace vesk::rules {

// The rule-set fingerprint: SHA-256, in lower-case hex, of "[" + the selected rules as a compact
// JSON array + "," + the configuration as compact JSON + "]", keys in declared order. Any change
// of a selected rule's texts or flags, of the set of selected rules or of any configuration
// value changes it, so it keys every cached result.
[[nodiscard]] std::expected<std::string, std::string> fingerprint(
    std::span<const models::RuleMetadata* const> selection, const models::VeskConfig& config);

// The project-wide rules, run once per request before any model: the domain layout faults, the
// declaration container faults, then the SQL unit-test and scenario faults. A message of the
// SQL-test rules is passed on unchanged and the other faults are then dropped.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_project(
    const SelectedRuleMap& selected, const models::EvaluateRequest& request);

}  // namespace vesk::rules
