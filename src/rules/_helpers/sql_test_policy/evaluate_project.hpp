// The project-wide SQL unit-test and scenario rules of one request: canonical roots, file names,
// directory mirroring, structured test names and scenario descriptions, in that order.
//
//   auto faults = sql_test_policy::evaluate_project(selected, request);
//   if (!faults) return std::unexpected(faults.error());
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

// The faults of the selected rules among VTRVT001, VTRVT002, VTRVT003, VTRVT004 and VTRVT101:
// rule by rule in that order, within a rule the unit-test blocks (by source path, then block
// index) before the scenarios (by source path). Every fault is at line 1, column 1 of its file.
// No fact fails the call; the error side is kept for the project-wide entry that passes it on.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_project(
    const SelectedRuleMap& selected, const models::EvaluateRequest& request);

}  // namespace vesk::rules::_helpers::sql_test_policy
