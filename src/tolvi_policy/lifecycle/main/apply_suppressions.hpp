// Applies exact suppressions and scoped ignores to findings, after checking every input, and
// returns what remains in the finding order.
//
//   auto result = apply_suppressions(std::move(findings), active_codes, exact, ignores, grammar);
//   if (!result) return fill("invalid vesk lifecycle: {}", result.error().display());
#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tolvi_policy/lifecycle/errors.hpp"
#include "tolvi_policy/lifecycle/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::lifecycle {

// An exact suppression whose code is among `active_codes` must cover at least one finding, or
// the step fails with `StaleSuppression`. A finding covered by both an exact suppression and a
// scoped ignore counts for the exact suppression. On failure the findings are dropped.
[[nodiscard]] std::expected<SuppressionResult, LifecycleError> apply_suppressions(
    std::vector<Finding> findings, std::span<const std::string> active_codes,
    std::span<const ExactSuppression> exact, std::span<const ScopedIgnore> ignores,
    const policy::RuleCodeGrammar& grammar);

}  // namespace tolvi_policy::lifecycle
