// The failure of policy resolution. Its display text is its debug form, for example
// TierConflict { code: "VTRVS000", first: Blocking, second: Warning }.
//
//   if (!selection) return fill("invalid rule selection: {}", selection.error().display());
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "tolvi_policy/policy/models.hpp"

namespace tolvi_policy::policy {

class PolicyError {
  public:
    // The selector is not a valid selector.
    struct InvalidSelector {
        std::string group;
        std::string selector;
        bool operator==(const InvalidSelector&) const = default;
    };
    // The selector is valid but matches no rule at all.
    struct SelectorMatchesNoConfiguredRule {
        std::string group;
        std::string selector;
        bool operator==(const SelectorMatchesNoConfiguredRule&) const = default;
    };
    // The selector matches rules, none of them applicable.
    struct SelectorMatchesOnlyInapplicableRules {
        std::string group;
        std::string selector;
        bool exact;
        bool operator==(const SelectorMatchesOnlyInapplicableRules&) const = default;
    };
    // One rule resolved into two tiers.
    struct TierConflict {
        std::string code;
        PolicyTier first;
        PolicyTier second;
        bool operator==(const TierConflict&) const = default;
    };
    // Two resolved rules share one implementation key.
    struct DuplicateImplementation {
        std::string first_code;
        std::string second_code;
        std::string implementation_code;
        bool operator==(const DuplicateImplementation&) const = default;
    };

    using Variant =
        std::variant<InvalidSelector, SelectorMatchesNoConfiguredRule,
                     SelectorMatchesOnlyInapplicableRules, TierConflict, DuplicateImplementation>;

    template <typename V>
    requires std::is_constructible_v<Variant, V&&> PolicyError(V&& value)
        : value_(std::forward<V>(value)) {}  // NOLINT(google-explicit-*)

    [[nodiscard]] const Variant& variant() const { return value_; }

    template <typename V>
    [[nodiscard]] const V* get_if() const {
        return std::get_if<V>(&value_);
    }

    // The variant's name and its fields, texts in quoted form.
    [[nodiscard]] std::string display() const;

    bool operator==(const PolicyError&) const = default;

  private:
    Variant value_;
};

}  // namespace tolvi_policy::policy
