// Resolves the "select", "warn" and "ignore" selector groups over a product's own rule records
// into the blocking, warning and ignored tiers. Of each rule only its `code` and its
// `enabled_by_default` flag are read; the code doubles as the implementation key and every
// rule counts as applicable.
//
//   auto selection = resolve_policy(std::span(catalogue), selectors, grammar);
//   for (const RuleMetadata* rule : selection->selected) { ... }
#pragma once

#include <concepts>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "tolvi_policy/policy/errors.hpp"
#include "tolvi_policy/policy/main/resolve_catalogue_policy.hpp"
#include "tolvi_policy/policy/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::policy {

template <typename Rule>
concept PolicyRule = requires(const Rule& rule) {
    { rule.code } -> std::convertible_to<std::string_view>;
    { rule.enabled_by_default } -> std::convertible_to<bool>;
};

// The selection borrows `rules`: it holds pointers to them, in the order of the list.
template <PolicyRule Rule>
[[nodiscard]] std::expected<PolicySelection<Rule>, PolicyError> resolve_policy(
    std::span<const Rule> rules, const PolicySelectors& selectors, const RuleCodeGrammar& grammar) {
    std::vector<PolicyRuleView> views;
    views.reserve(rules.size());
    for (const Rule& rule : rules) {
        const std::string_view code = rule.code;
        views.push_back(
            PolicyRuleView{code, static_cast<bool>(rule.enabled_by_default), code, true});
    }
    auto tiers = resolve_catalogue_policy(views, selectors, grammar);
    if (!tiers) {
        return std::unexpected(std::move(tiers.error()));
    }
    const auto pick = [&](const std::vector<std::size_t>& positions) {
        std::vector<const Rule*> picked;
        picked.reserve(positions.size());
        for (std::size_t index : positions) {
            picked.push_back(&rules[index]);
        }
        return picked;
    };
    return PolicySelection<Rule>{pick(tiers->selected), pick(tiers->warned), pick(tiers->ignored)};
}

}  // namespace tolvi_policy::policy
