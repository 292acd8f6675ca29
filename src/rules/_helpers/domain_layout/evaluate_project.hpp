// The domain layout rules (VTRVR500 to VTRVR503) over the request's model paths, followed by
// the declaration container checks; the first half of the project-wide rules.
//
//   std::vector<models::Fault> faults = domain_layout::evaluate_project(selected, request);
#pragma once

#include <vector>

#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::domain_layout {

// Per model in request order its unresolved, ambiguous or too-deep fault; then the owner forest
// in (domain root, level) order; then the domain directories; then the containers. Never fails.
[[nodiscard]] std::vector<models::Fault> evaluate_project(const SelectedRuleMap& selected,
                                                          const models::EvaluateRequest& request);

}  // namespace vesk::rules::_helpers::domain_layout
