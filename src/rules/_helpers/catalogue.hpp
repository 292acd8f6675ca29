// How the rule list of one call is resolved: the wording of a failed selection. The catalogue,
// the merging of custom rules and the selection themselves are declared in rules/main.hpp.
//
//   return std::unexpected(policy_error(selection.error()));
#pragma once

#include <string>

#include "tolvi_policy/policy/errors.hpp"

namespace vesk::rules::_helpers {

// The engine's wording of a failed policy resolution.
[[nodiscard]] std::string policy_error(const tolvi_policy::policy::PolicyError& error);

}  // namespace vesk::rules::_helpers
