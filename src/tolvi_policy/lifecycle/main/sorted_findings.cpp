/*
 * Copies the span and sorts the copies with the same helper apply_suppressions uses, so both give
 * one order.
 */
#include "tolvi_policy/lifecycle/main/sorted_findings.hpp"

#include "tolvi_policy/lifecycle/_helpers/finding_order.hpp"

namespace tolvi_policy::lifecycle {

std::vector<Finding> sorted_findings(std::span<const Finding> findings) {
    std::vector<Finding> copies(findings.begin(), findings.end());
    _helpers::sort_into_finding_order(copies);
    return copies;
}

}  // namespace tolvi_policy::lifecycle
