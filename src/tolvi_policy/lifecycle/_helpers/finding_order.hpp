// The one stable order of findings: by path, line, column, code, symbol, message, remediation
// and warning flag, each ascending, texts by bytes and an absent value before a present one.
#pragma once

#include <vector>

#include "tolvi_policy/lifecycle/models.hpp"

namespace tolvi_policy::lifecycle::_helpers {

[[nodiscard]] bool precedes(const Finding& left, const Finding& right);

// Sorts in place; findings equal in every key keep their order.
void sort_into_finding_order(std::vector<Finding>& findings);

}  // namespace tolvi_policy::lifecycle::_helpers
