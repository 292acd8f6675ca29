// Checks one selector group against the rule list before anything is resolved.
//
//   if (auto ok = validate_selector_group("select", selectors.select, rules, applicable, g); !ok)
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "tolvi_policy/policy/errors.hpp"
#include "tolvi_policy/policy/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::policy {

// Every selector must be valid and match some applicable rule; the first that does not names
// `group` in its error. The default flag plays no part here.
[[nodiscard]] std::expected<void, PolicyError> validate_selector_group(
    std::string_view group, std::span<const std::string> selectors,
    std::span<const PolicyRuleView> rules, std::span<const std::size_t> applicable,
    const RuleCodeGrammar& grammar);

}  // namespace tolvi_policy::policy
