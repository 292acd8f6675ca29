// Findings in the one stable order reports use.
//
//   std::vector<Finding> ordered = sorted_findings(findings);
#pragma once

#include <span>
#include <vector>

#include "tolvi_policy/lifecycle/models.hpp"

namespace tolvi_policy::lifecycle {

// Copies of all `findings`, ordered by path, line, column, code, symbol, message, remediation
// and warning flag; the caller's list is left untouched.
[[nodiscard]] std::vector<Finding> sorted_findings(std::span<const Finding> findings);

}  // namespace tolvi_policy::lifecycle
