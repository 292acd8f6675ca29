// The machinery of policy resolution behind the entry functions: which rules a selector group
// matches, and how the matches become three tiers without conflicts.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi_policy/policy/errors.hpp"
#include "tolvi_policy/policy/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::policy::_helpers {

// The positions among `candidates` (ascending positions into `rules`) whose rule some selector
// matches. With `respect_default`, a rule off by default stays only when a selector equals its
// code byte for byte: a prefix selects only default rules, an exact code selects any rule.
[[nodiscard]] std::vector<std::size_t> matching_rules(std::span<const PolicyRuleView> rules,
                                                      std::span<const std::size_t> candidates,
                                                      std::span<const std::string> selectors,
                                                      bool respect_default,
                                                      const RuleCodeGrammar& grammar);

[[nodiscard]] PolicyError tier_conflict(std::string_view code, PolicyTier first, PolicyTier second);

// The three tiers over the applicable rules, with selected-and-ignored rules left out of the
// selected tier and every other overlap refused.
[[nodiscard]] std::expected<PolicyTiers, PolicyError> resolved_tiers(
    std::span<const PolicyRuleView> rules, std::span<const std::size_t> applicable,
    const PolicySelectors& selectors, const RuleCodeGrammar& grammar);

}  // namespace tolvi_policy::policy::_helpers
