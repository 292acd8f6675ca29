// The rules' public entry points for the evaluation road.
//
//   auto ruleset = rules::fingerprint(*selection, request.config);  // 64 hex digits
#pragma once

#include <expected>
#include <span>
#include <string>

#include "models/configuration/config.hpp"
#include "models/rule_metadata.hpp"

namespace vesk::rules {

// The rule-set fingerprint: SHA-256, in lower-case hex, of "[" + the selected rules as a compact
// JSON array + "," + the configuration as compact JSON + "]", keys in declared order. Any change
// of a selected rule's texts or flags, of the set of selected rules or of any configuration
// value changes it, so it keys every cached result.
[[nodiscard]] std::expected<std::string, std::string> fingerprint(
    std::span<const models::RuleMetadata* const> selection, const models::VeskConfig& config);

}  // namespace vesk::rules
