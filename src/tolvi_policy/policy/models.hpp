// The records of policy resolution: the three selector groups a user writes, the tiers they
// resolve into, and the view of one rule that resolution reads.
//
//   PolicySelectors selectors{.select = config.select, .warn = {}, .ignore = config.ignore};
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvi_policy::policy {

enum class PolicyTier : std::uint8_t { Blocking, Warning, Ignored };

// The tier's name, which is also its debug text.
[[nodiscard]] std::string_view to_text(PolicyTier tier);

// The "select", "warn" and "ignore" groups, each a list of selectors as the user wrote them.
struct PolicySelectors {
    std::vector<std::string> select;
    std::vector<std::string> warn;
    std::vector<std::string> ignore;
};

// What resolution reads of one rule. A product whose rules carry only a code and a default
// flag uses the code as the implementation key and counts every rule as applicable.
struct PolicyRuleView {
    std::string_view code;
    bool enabled_by_default = false;
    std::string_view implementation_key;
    bool applicable = true;
};

// The resolved tiers as positions in the caller's rule list, each ascending.
struct PolicyTiers {
    std::vector<std::size_t> selected;
    std::vector<std::size_t> warned;
    std::vector<std::size_t> ignored;

    bool operator==(const PolicyTiers&) const = default;
};

// The resolved tiers as references to the caller's rules, in the order of the caller's list.
// It borrows the rule list and must not outlive it.
template <typename Rule>
struct PolicySelection {
    std::vector<const Rule*> selected;
    std::vector<const Rule*> warned;
    std::vector<const Rule*> ignored;
};

}  // namespace tolvi_policy::policy
