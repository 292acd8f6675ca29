#include "tolvi_policy/policy/main/validate_selector_group.hpp"

#include <algorithm>

namespace tolvi_policy::policy {

std::expected<void, PolicyError> validate_selector_group(std::string_view group,
                                                         std::span<const std::string> selectors,
                                                         std::span<const PolicyRuleView> rules,
                                                         std::span<const std::size_t> applicable,
                                                         const RuleCodeGrammar& grammar) {
    for (const std::string& selector : selectors) {
        if (!grammar.rule_selector_is_valid(selector)) {
            return std::unexpected(PolicyError::InvalidSelector{std::string(group), selector});
        }
        const auto matches = [&](const PolicyRuleView& rule) {
            return selector_matches_code(grammar, selector, rule.code);
        };
        if (std::ranges::any_of(applicable,
                                [&](std::size_t index) { return matches(rules[index]); })) {
            continue;
        }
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
