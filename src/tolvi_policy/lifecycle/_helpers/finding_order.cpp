#include "tolvi_policy/lifecycle/_helpers/finding_order.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace tolvi_policy::lifecycle::_helpers {

// std::string compares like memcmp (bytes as unsigned), and std::optional puts an absent
// value first, which is exactly the order findings need.
bool precedes(const Finding& left, const Finding& right) {
    return std::tie(left.path, left.line, left.column, left.code, left.symbol, left.message,
                    left.remediation, left.warning) <
           std::tie(right.path, right.line, right.column, right.code, right.symbol, right.message,
                    right.remediation, right.warning);
}

// Stable by the position tie-break (std::stable_sort trips a deprecation warning in the
// standard library that our clang build pairs with).
void sort_into_finding_order(std::vector<Finding>& findings) {
    std::vector<std::size_t> order(findings.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        if (precedes(findings[left], findings[right])) {
            return true;
        }
        if (precedes(findings[right], findings[left])) {
            return false;
        }
        return left < right;
    });
    std::vector<Finding> sorted;
    sorted.reserve(findings.size());
    for (std::size_t index : order) {
        sorted.push_back(std::move(findings[index]));
    }
    findings = std::move(sorted);
}

}  // namespace tolvi_policy::lifecycle::_helpers
