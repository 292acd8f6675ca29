// The rule list of one call: the built-in catalogue, the project's custom rules merged into it,
// and the selection that a configuration's `select` and `ignore` lists make from it.
//
//   auto rules = with_custom(request.custom_rules);        // owned, in code order
//   auto selection = select(*rules, config.select, config.ignore);
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/custom_rule.hpp"
#include "models/rule_metadata.hpp"
#include "tolvi_policy/policy/errors.hpp"

namespace vesk::rules::_helpers {

// Read-only references into a rule list, in the list's (code) order; valid while it lives.
using Selection = std::vector<const models::RuleMetadata*>;

// The 44 built-in rules, built afresh, in ascending byte order of their codes.
[[nodiscard]] std::vector<models::RuleMetadata> catalogue();

// The answer of `catalogue_json`: response version 1 and the built-in rules, as compact JSON.
[[nodiscard]] std::expected<std::string, std::string> catalogue_json();

// The built-in rules followed by the project's custom rules, sorted by code. Fails on a custom
// code outside the custom namespace and on two custom rules sharing a code.
[[nodiscard]] std::expected<std::vector<models::RuleMetadata>, std::string> with_custom(
    std::span<const models::CustomRule> custom_rules);

// The rules that `select_entries` pick from `rules` once `ignore_entries` are taken out. When
// the select entries pick any custom rule, the custom-rule coverage rule is picked as well.
[[nodiscard]] std::expected<Selection, std::string> select(
    const std::vector<models::RuleMetadata>& rules, std::span<const std::string> select_entries,
    std::span<const std::string> ignore_entries);

// The engine's wording of a failed policy resolution.
[[nodiscard]] std::string policy_error(const tolvi_policy::policy::PolicyError& error);

// The codes that a rule-selection request selects, as a compact JSON array of strings.
[[nodiscard]] std::expected<std::string, std::string> selected_codes_json(
    std::string_view request_json);

}  // namespace vesk::rules::_helpers
