// Stamps a generated skill text with its ownership marker, whose content fingerprint covers the
// whole stamped text, the marker's own owner, identity and input fingerprint included.
//
//   auto stamped = render_owned_skill("vantorel", "vantorel-vesk", input_fingerprint, content);
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle {

// The content, a line feed unless it already ends with one, the marker line and a line feed.
// Fails with `InvalidInput` when owner, identity or input fingerprint is blank, or when the
// content already has a line starting with the marker prefix.
[[nodiscard]] std::expected<std::string, LifecycleError> render_owned_skill(
    std::string_view owner, std::string_view identity, std::string_view input_fingerprint,
    std::string_view content);

}  // namespace tolvi_policy::lifecycle
