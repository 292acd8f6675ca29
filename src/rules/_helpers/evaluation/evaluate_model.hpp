// One model's evaluation: parse its SQL once, derive the facts several checks share, run every
// per-model check in its fixed order, and return the faults in the order they were found.
//
//   auto faults = evaluate_model(model, config, selected, request, overrides, index == 0);
//   if (!faults) return std::unexpected(faults.error());  // passed on unchanged
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::evaluation {

// Fails only when the SQL is not exactly one query ("could not parse {path} for vesk: ...") or
// when a star allowance of the configuration is not a valid glob (the glob's own message); the
// faults found before a failure are dropped. `first_model` turns on the project-level checks
// that run once per evaluation.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_model(
    const models::Model& model, const models::VeskConfig& config, const SelectedRuleMap& selected,
    const models::EvaluateRequest& request,
    std::span<const ResolvedThresholdOverride> threshold_overrides, bool first_model);

}  // namespace vesk::rules::_helpers::evaluation
