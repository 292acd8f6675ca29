// Refuses two resolved rules that share one implementation.
//
//   if (auto ok = validate_unique_implementations(rules, resolved); !ok) return ok.error();
#pragma once

#include <cstddef>
#include <expected>
#include <span>

#include "tolvi_policy/policy/errors.hpp"
#include "tolvi_policy/policy/models.hpp"

namespace tolvi_policy::policy {

// `order` lists positions into `rules`; the first repeated implementation key fails, naming
// the code of the first rule that had it and the code of the repeating rule.
[[nodiscard]] std::expected<void, PolicyError> validate_unique_implementations(
    std::span<const PolicyRuleView> rules, std::span<const std::size_t> order);

}  // namespace tolvi_policy::policy
