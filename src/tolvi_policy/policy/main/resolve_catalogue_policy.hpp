// Resolves the selector groups over a product's rules, seen through `PolicyRuleView`.
//
//   auto tiers = resolve_catalogue_policy(views, selectors, grammar);
#pragma once

#include <expected>
#include <span>

#include "tolvi_policy/policy/errors.hpp"
#include "tolvi_policy/policy/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::policy {

// Validates "select", "warn" and "ignore" in this order, then builds the tiers over the
// applicable rules and refuses shared implementations among the selected and warned rules.
// The tiers hold positions into `rules`, in list order.
[[nodiscard]] std::expected<PolicyTiers, PolicyError> resolve_catalogue_policy(
    std::span<const PolicyRuleView> rules, const PolicySelectors& selectors,
    const RuleCodeGrammar& grammar);

}  // namespace tolvi_policy::policy
