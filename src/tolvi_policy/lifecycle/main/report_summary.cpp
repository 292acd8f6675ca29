/*
 * Tallies each finding as a warning or as blocking by its warning flag, and passes the suppressed
 * and ignored counts through unchanged; an empty list gives zero for both.
 */
#include "tolvi_policy/lifecycle/main/report_summary.hpp"

namespace tolvi_policy::lifecycle {

ReportSummary report_summary(std::span<const Finding> findings, std::uint64_t suppressed,
                             std::uint64_t ignored) {
    ReportSummary summary{
        .blocking = 0, .warnings = 0, .suppressed = suppressed, .ignored = ignored};
    for (const Finding& finding : findings) {
        if (finding.warning) {
            ++summary.warnings;
        } else {
            ++summary.blocking;
        }
    }
    return summary;
}

}  // namespace tolvi_policy::lifecycle
