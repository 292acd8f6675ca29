/*
 * Filters findings first through exact suppressions and then through scoped ignores, after the
 * prepared helper has checked every input. Exact matches are counted by the suppression's
 * position. An active suppression that matched nothing fails as stale. The findings that survive
 * are sorted into the finding order.
 */
#include "tolvi_policy/lifecycle/main/apply_suppressions.hpp"

#include <algorithm>
#include <set>

#include "tolvi_policy/lifecycle/_helpers/finding_order.hpp"
#include "tolvi_policy/lifecycle/_helpers/suppressions.hpp"

namespace tolvi_policy::lifecycle {

std::expected<SuppressionResult, LifecycleError> apply_suppressions(
    std::vector<Finding> findings, std::span<const std::string> active_codes,
    std::span<const ExactSuppression> exact, std::span<const ScopedIgnore> ignores,
    const policy::RuleCodeGrammar& grammar) {
    auto prepared = _helpers::prepare_suppressions(findings, active_codes, exact, ignores, grammar);
    if (!prepared) {
        return std::unexpected(std::move(prepared.error()));
    }

    // This holds positions rather than a count, so one suppression matching several findings
    // counts once: two findings under suppression 0 give suppressed = 1.
    std::set<std::size_t> used;
    std::vector<Finding> remaining;
    remaining.reserve(findings.size());
    for (Finding& finding : findings) {
        if (const auto position = prepared->matching_exact_index(finding)) {
            used.insert(*position);
        } else {
            remaining.push_back(std::move(finding));
        }
    }

    // A suppression of a rule that is not active is never stale; it may come back into use.
    if (!exact.empty() && !active_codes.empty()) {
        for (std::size_t position = 0; position < exact.size(); ++position) {
            const ExactSuppression& suppression = exact[position];
            const bool active =
                std::ranges::find(active_codes, suppression.code) != active_codes.end();
            // The loop walks `exact` in the order given, so the first stale suppression listed is
            // the one reported.
            if (active && !used.contains(position)) {
                return std::unexpected(LifecycleError::StaleSuppression{
                    suppression.code, suppression.path, suppression.reason, suppression.symbol});
            }
        }
    }

    // erase_if returns how many findings it removed, and that number becomes the ignored count.
    const auto ignored = std::erase_if(
        remaining, [&](const Finding& finding) { return prepared->is_scoped_ignored(finding); });
    _helpers::sort_into_finding_order(remaining);
    return SuppressionResult{std::move(remaining), used.size(), ignored};
}

}  // namespace tolvi_policy::lifecycle
