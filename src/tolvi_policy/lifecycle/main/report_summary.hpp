// Counts of a report: blocking findings and warnings, with the suppressed and ignored counts
// the caller already has.
//
//   ReportSummary summary = report_summary(result.findings, result.suppressed, result.ignored);
#pragma once

#include <cstdint>
#include <span>

#include "tolvi_policy/lifecycle/models.hpp"

namespace tolvi_policy::lifecycle {

[[nodiscard]] ReportSummary report_summary(std::span<const Finding> findings,
                                           std::uint64_t suppressed, std::uint64_t ignored);

}  // namespace tolvi_policy::lifecycle
