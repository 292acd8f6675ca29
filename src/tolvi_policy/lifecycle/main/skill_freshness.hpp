// Classifies a skill text found in a project, or its absence, against the owner, identity and
// input fingerprint that its generator would stamp now.
//
//   switch (skill_freshness(existing, "vantorel", "vantorel-vesk", input_fingerprint)) { ... }
#pragma once

#include <optional>
#include <string_view>

#include "tolvi_policy/lifecycle/skill_models.hpp"

namespace tolvi_policy::lifecycle {

// Missing without content; Malformed without a single well-formed marker; Unowned for an earlier
// marker or another owner; Divergent when the text changed since stamping; then Fresh when
// identity and input fingerprint are the given ones, else Stale. Never fails.
[[nodiscard]] SkillFreshness skill_freshness(std::optional<std::string_view> content,
                                             std::string_view owner, std::string_view identity,
                                             std::string_view input_fingerprint);

}  // namespace tolvi_policy::lifecycle
