// The description of one rule as the catalogue lists it (`RuleMetadata`), with the optional
// test-writing guidance (`RuleGuidance`) that one built-in rule carries. Both are written only,
// as compact JSON in declared key order.
//
//   std::string text = json::write_compact(rule);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace vesk::models {

// All three texts are required, so a guidance that is present always carries every key, even when
// a text is empty.
struct RuleGuidance {
    std::string good_example;
    std::string anti_tautology;
    std::string mutation_check;

    bool operator==(const RuleGuidance&) const = default;
};

// The three flags start false, so a record built without setting them writes each of them as false
// rather than leaving the key out.
struct RuleMetadata {
    std::string code;
    std::string family;
    std::string slug;
    std::string message;
    std::string remediation;
    // The only key the record marks json::optional; every other key of a rule's description is
    // required.
    std::optional<RuleGuidance> guidance;
    std::string implementation_fingerprint;
    bool enabled_by_default = false;
    bool project_wide = false;
    bool custom = false;

    bool operator==(const RuleMetadata&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::RuleGuidance> {
    using T = vesk::models::RuleGuidance;
    static constexpr std::string_view name = "RuleGuidance";
    static constexpr auto fields = std::tuple{
        json::field("good_example", &T::good_example, json::required),
        json::field("anti_tautology", &T::anti_tautology, json::required),
        json::field("mutation_check", &T::mutation_check, json::required),
    };
};

// Keys are written in this tuple's order, so moving an entry changes the compact text of every
// rule; guidance sits between remediation and implementation_fingerprint.
template <>
struct vesk::json::Record<vesk::models::RuleMetadata> {
    using T = vesk::models::RuleMetadata;
    static constexpr std::string_view name = "RuleMetadata";
    static constexpr auto fields = std::tuple{
        json::field("code", &T::code, json::required),
        json::field("family", &T::family, json::required),
        json::field("slug", &T::slug, json::required),
        json::field("message", &T::message, json::required),
        json::field("remediation", &T::remediation, json::required),
        json::field("guidance", &T::guidance, json::optional),
        json::field("implementation_fingerprint", &T::implementation_fingerprint, json::required),
        json::field("enabled_by_default", &T::enabled_by_default, json::required),
        json::field("project_wide", &T::project_wide, json::required),
        json::field("custom", &T::custom, json::required),
    };
};
