/*
 * Checks one selector group before resolution. It sorts the exact codes of the applicable rules
 * once and tests each selector against them by binary search. A scan over all rules happens only
 * when that search fails, to choose which error to raise. The first invalid or unmatched selector
 * ends the check.
 */
#include "tolvi_policy/policy/main/validate_selector_group.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace tolvi_policy::policy {

std::expected<void, PolicyError> validate_selector_group(std::string_view group,
                                                         std::span<const std::string> selectors,
                                                         std::span<const PolicyRuleView> rules,
                                                         std::span<const std::size_t> applicable,
                                                         const RuleCodeGrammar& grammar) {
    // An empty group has nothing to check, and the sorted list is never built.
    if (selectors.empty()) {
        return {};
    }
    // The exact applicable codes in byte order: the codes that begin with a selector follow one
    // another from the first code not below it, so one binary search tells whether any does.
    std::vector<std::string_view> codes;
    codes.reserve(applicable.size());
    for (std::size_t index : applicable) {
        // Codes that are not exact are left out, since selector_matches_code never matches them.
        if (grammar.rule_code_is_exact(rules[index].code)) {
            codes.push_back(rules[index].code);
        }
    }
    std::ranges::sort(codes);
    const auto matches_applicable = [&](std::string_view selector) {
        // Example with codes {VTRVA001, VTRVH002}: selector VTRVH lands on VTRVH002, which starts
        // with it, so it matches. Selector VTRVB also lands on VTRVH002, which does not start with
        // it, so it has no match.
        const auto first = std::ranges::lower_bound(codes, selector);
        return first != codes.end() && first->starts_with(selector);
    };

    for (const std::string& selector : selectors) {
        if (!grammar.rule_selector_is_valid(selector)) {
            return std::unexpected(PolicyError::InvalidSelector{std::string(group), selector});
        }
        if (matches_applicable(selector)) {
            continue;
        }
        const auto matches = [&](const PolicyRuleView& rule) {
            return selector_matches_code(grammar, selector, rule.code);
        };
        // Reached only when no applicable rule matched. A match among all rules means the selector
        // names only inapplicable rules, and the error records whether the selector was itself an
        // exact code.
        if (std::ranges::any_of(rules, matches)) {
            return std::unexpected(PolicyError::SelectorMatchesOnlyInapplicableRules{
                std::string(group), selector, grammar.rule_code_is_exact(selector)});
        }
        return std::unexpected(
            PolicyError::SelectorMatchesNoConfiguredRule{std::string(group), selector});
    }
    return {};
}

}  // namespace tolvi_policy::policy
