#include "tolvi_policy/policy/_helpers/resolution.hpp"

#include <string_view>
#include <unordered_set>

namespace tolvi_policy::policy::_helpers {

namespace {

// The valid selectors of one group, found by the prefixes of a code: an exact code has only a
// handful of prefixes, so a rule costs a few lookups however many selectors the group holds.
class SelectorLookup {
  public:
    SelectorLookup(std::span<const std::string> selectors, const RuleCodeGrammar& grammar) {
        valid_.reserve(selectors.size());
        for (const std::string& selector : selectors) {
            if (grammar.rule_selector_is_valid(selector)) {
                valid_.insert(selector);
            }
        }
    }

    // Whether some selector is a prefix of the exact `code`.
    [[nodiscard]] bool any_prefix_of(std::string_view code) const {
        for (std::size_t length = 1; length <= code.size(); ++length) {
            if (valid_.contains(code.substr(0, length))) {
                return true;
            }
        }
        return false;
    }

    // Whether some selector is `code` itself.
    [[nodiscard]] bool names(std::string_view code) const { return valid_.contains(code); }

  private:
    std::unordered_set<std::string_view> valid_;
};

// The codes of the rules at `positions`, for membership tests.
std::unordered_set<std::string_view> codes_at(std::span<const PolicyRuleView> rules,
                                              std::span<const std::size_t> positions) {
    std::unordered_set<std::string_view> codes;
    codes.reserve(positions.size());
    for (std::size_t index : positions) {
        codes.insert(rules[index].code);
    }
    return codes;
}

}  // namespace

std::vector<std::size_t> matching_rules(std::span<const PolicyRuleView> rules,
                                        std::span<const std::size_t> candidates,
                                        std::span<const std::string> selectors,
                                        bool respect_default, const RuleCodeGrammar& grammar) {
    std::vector<std::size_t> matched;
    if (selectors.empty()) {
        return matched;
    }
    const SelectorLookup lookup(selectors, grammar);
    for (std::size_t index : candidates) {
        const PolicyRuleView& rule = rules[index];
        if (!grammar.rule_code_is_exact(rule.code) || !lookup.any_prefix_of(rule.code)) {
            continue;
        }
        if (!respect_default || rule.enabled_by_default || lookup.names(rule.code)) {
            matched.push_back(index);
        }
    }
    return matched;
}

PolicyError tier_conflict(std::string_view code, PolicyTier first, PolicyTier second) {
    return PolicyError::TierConflict{std::string(code), first, second};
}

std::expected<PolicyTiers, PolicyError> resolved_tiers(std::span<const PolicyRuleView> rules,
                                                       std::span<const std::size_t> applicable,
                                                       const PolicySelectors& selectors,
                                                       const RuleCodeGrammar& grammar) {
    PolicyTiers tiers;
    tiers.ignored = matching_rules(rules, applicable, selectors.ignore, false, grammar);
    const std::unordered_set<std::string_view> ignored_codes = codes_at(rules, tiers.ignored);
    tiers.selected = matching_rules(rules, applicable, selectors.select, true, grammar);
    std::erase_if(tiers.selected,
                  [&](std::size_t index) { return ignored_codes.contains(rules[index].code); });
    // Ignored rules stay among the warned ones so that the overlap is reported below.
    tiers.warned = matching_rules(rules, applicable, selectors.warn, true, grammar);

    // The first conflict in the order of the earlier tier is the one reported.
    const std::unordered_set<std::string_view> warned_codes = codes_at(rules, tiers.warned);
    for (std::size_t selected : tiers.selected) {
        if (warned_codes.contains(rules[selected].code)) {
            return std::unexpected(
                tier_conflict(rules[selected].code, PolicyTier::Blocking, PolicyTier::Warning));
        }
    }
    for (std::size_t warned : tiers.warned) {
        if (ignored_codes.contains(rules[warned].code)) {
            return std::unexpected(
                tier_conflict(rules[warned].code, PolicyTier::Warning, PolicyTier::Ignored));
        }
    }
    return tiers;
}

}  // namespace tolvi_policy::policy::_helpers
