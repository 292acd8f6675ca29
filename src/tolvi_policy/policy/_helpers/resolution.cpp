#include "tolvi_policy/policy/_helpers/resolution.hpp"

#include <algorithm>

namespace tolvi_policy::policy::_helpers {

std::vector<std::size_t> matching_rules(std::span<const PolicyRuleView> rules,
                                        std::span<const std::size_t> candidates,
                                        std::span<const std::string> selectors,
                                        bool respect_default, const RuleCodeGrammar& grammar) {
    std::vector<std::size_t> matched;
    if (selectors.empty()) {
        return matched;
    }
    for (std::size_t index : candidates) {
        const PolicyRuleView& rule = rules[index];
        bool matches = false;
        bool named_exactly = false;
        for (const std::string& selector : selectors) {
            if (selector_matches_code(grammar, selector, rule.code)) {
                matches = true;
                named_exactly = named_exactly || selector == rule.code;
            }
        }
        if (matches && (!respect_default || rule.enabled_by_default || named_exactly)) {
            matched.push_back(index);
        }
    }
    return matched;
}

PolicyError tier_conflict(std::string_view code, PolicyTier first, PolicyTier second) {
    return PolicyError::TierConflict{std::string(code), first, second};
}

std::expected<PolicyTiers, PolicyError> resolved_tiers(std::span<const PolicyRuleView> rules,
                                                       std::span<const std::size_t> applicable,
                                                       const PolicySelectors& selectors,
                                                       const RuleCodeGrammar& grammar) {
    PolicyTiers tiers;
    tiers.ignored = matching_rules(rules, applicable, selectors.ignore, false, grammar);
    auto is_ignored = [&](std::size_t index) {
        return std::ranges::any_of(tiers.ignored, [&](std::size_t ignored) {
            return rules[ignored].code == rules[index].code;
        });
    };
    tiers.selected = matching_rules(rules, applicable, selectors.select, true, grammar);
    std::erase_if(tiers.selected, is_ignored);
    // Ignored rules stay among the warned ones so that the overlap is reported below.
    tiers.warned = matching_rules(rules, applicable, selectors.warn, true, grammar);

    for (std::size_t selected : tiers.selected) {
        for (std::size_t warned : tiers.warned) {
            if (rules[selected].code == rules[warned].code) {
                return std::unexpected(
                    tier_conflict(rules[selected].code, PolicyTier::Blocking, PolicyTier::Warning));
            }
        }
    }
    for (std::size_t warned : tiers.warned) {
        for (std::size_t ignored : tiers.ignored) {
            if (rules[warned].code == rules[ignored].code) {
                return std::unexpected(
                    tier_conflict(rules[warned].code, PolicyTier::Warning, PolicyTier::Ignored));
            }
        }
    }
    return tiers;
}

}  // namespace tolvi_policy::policy::_helpers
