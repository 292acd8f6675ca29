/*
 * Runs the whole resolution. It collects the applicable positions, validates each selector group
 * against them, resolves the tiers and checks that no implementation key repeats among the
 * selected and warned rules. Each step returns at its first error, so a caller sees exactly one
 * failure.
 */
#include "tolvi_policy/policy/main/resolve_catalogue_policy.hpp"

#include <vector>

#include "tolvi_policy/policy/_helpers/resolution.hpp"
#include "tolvi_policy/policy/main/validate_selector_group.hpp"
#include "tolvi_policy/policy/main/validate_unique_implementations.hpp"

namespace tolvi_policy::policy {

std::expected<PolicyTiers, PolicyError> resolve_catalogue_policy(
    std::span<const PolicyRuleView> rules, const PolicySelectors& selectors,
    const RuleCodeGrammar& grammar) {
    // Filled by one forward scan, so the positions are ascending, as matching_rules expects of its
    // candidates.
    std::vector<std::size_t> applicable;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].applicable) {
            applicable.push_back(i);
        }
    }
    const struct {
        std::string_view name;
        const std::vector<std::string>& selectors;
    } groups[] = {
        {"select", selectors.select}, {"warn", selectors.warn}, {"ignore", selectors.ignore}};
    for (const auto& group : groups) {
        if (auto valid =
                validate_selector_group(group.name, group.selectors, rules, applicable, grammar);
            !valid) {
            return std::unexpected(std::move(valid.error()));
        }
    }

    auto tiers = _helpers::resolved_tiers(rules, applicable, selectors, grammar);
    if (!tiers) {
        return tiers;
    }
    // Ignored rules take no part in the uniqueness check. Selected positions come before warned
    // ones, so a duplicate spanning both tiers names the selected rule as the first code.
    std::vector<std::size_t> resolved = tiers->selected;
    resolved.insert(resolved.end(), tiers->warned.begin(), tiers->warned.end());
    if (auto unique = validate_unique_implementations(rules, resolved); !unique) {
        return std::unexpected(std::move(unique.error()));
    }
    return tiers;
}

}  // namespace tolvi_policy::policy
