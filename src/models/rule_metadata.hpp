// The description of one rule as the catalogue lists it (`RuleMetadata`), with the optional
// test-writing guidance (`RuleGuidance`) that one built-in rule carries. Both are written only,
// as compact JSON in declared key order.
//
//   std::string text = json::write_compact(rule);
#pragma once

#include <optional>
#include <string>

namespace vesk::models {

struct RuleGuidance {
    std::string good_example;
    std::string anti_tautology;
    std::string mutation_check;

    bool operator==(const RuleGuidance&) const = default;
};

struct RuleMetadata {
    std::string code;
    std::string family;
    std::string slug;
    std::string message;
    std::string remediation;
    std::optional<RuleGuidance> guidance;
    std::string implementation_fingerprint;
    bool enabled_by_default = false;
    bool project_wide = false;
    bool custom = false;

    bool operator==(const RuleMetadata&) const = default;
};

}  // namespace vesk::models
