// Owned skill texts: the ownership record that a generated text carries in its marker line, and
// the classes of a freshness check.
//
//   SkillOwnership owner{.schema = 2, .owner = "vantorel", .identity = "vantorel-vesk", ...};
//   std::string_view shown = to_text(SkillFreshness::Stale);  // "stale"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace tolvi_policy::lifecycle {

// The current ownership record (schema 2). Read strictly: every key required, none other.
struct SkillOwnership {
    std::uint32_t schema = 2;
    std::string owner{};
    std::string identity{};
    std::string input_fingerprint{};
    // Empty only inside the provisional marker from which the text's fingerprint is taken.
    std::string content_fingerprint{};

    bool operator==(const SkillOwnership&) const = default;
};

enum class SkillFreshness : std::uint8_t {
    // The caller's marker on an unchanged text, stamped from the caller's identity and input.
    Fresh,
    // There is no text.
    Missing,
    // Another owner's marker, or an earlier marker that names no owner.
    Unowned,
    // An unchanged text stamped from another identity or input.
    Stale,
    // The text, its marker included, changed since it was stamped.
    Divergent,
    // No single well-formed marker line.
    Malformed,
};

// The name shown to the host: "fresh", "missing", "unowned", "stale", "divergent", "malformed".
[[nodiscard]] std::string_view to_text(SkillFreshness freshness);

}  // namespace tolvi_policy::lifecycle

template <>
struct vesk::json::Record<tolvi_policy::lifecycle::SkillOwnership> {
    using SkillOwnership = tolvi_policy::lifecycle::SkillOwnership;
    static constexpr std::string_view name = "SkillOwnership";
    static constexpr auto fields = std::tuple{
        json::field("schema", &SkillOwnership::schema, json::required),
        json::field("owner", &SkillOwnership::owner, json::required),
        json::field("identity", &SkillOwnership::identity, json::required),
        json::field("input_fingerprint", &SkillOwnership::input_fingerprint, json::required),
        json::field("content_fingerprint", &SkillOwnership::content_fingerprint, json::required),
    };
};
