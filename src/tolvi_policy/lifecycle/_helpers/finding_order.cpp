#include "tolvi_policy/lifecycle/_helpers/finding_order.hpp"

#include <algorithm>
#include <tuple>

namespace tolvi_policy::lifecycle::_helpers {

// std::string compares like memcmp (bytes as unsigned), and std::optional puts an absent
// value first, which is exactly the order findings need.
bool precedes(const Finding& left, const Finding& right) {
    return std::tie(left.path, left.line, left.column, left.code, left.symbol, left.message,
                    left.remediation, left.warning) <
           std::tie(right.path, right.line, right.column, right.code, right.symbol, right.message,
                    right.remediation, right.warning);
}

void sort_into_finding_order(std::vector<Finding>& findings) {
    std::stable_sort(findings.begin(), findings.end(), precedes);
}

}  // namespace tolvi_policy::lifecycle::_helpers
