/*
 * Stamps skill text in two passes. A provisional marker with an empty content fingerprint is
 * appended, and the whole text is hashed. That marker is then swapped for one carrying the hash.
 * skill_freshness rebuilds the same provisional text to check a stamp, so both must build markers
 * through the same helper.
 */
#include "tolvi_policy/lifecycle/main/render_owned_skill.hpp"

#include <utility>

#include "text/trim.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/_helpers/skills.hpp"
#include "tolvi_policy/lifecycle/skill_models.hpp"

namespace tolvi_policy::lifecycle {

std::expected<std::string, LifecycleError> render_owned_skill(std::string_view owner,
                                                              std::string_view identity,
                                                              std::string_view input_fingerprint,
                                                              std::string_view content) {
    using vesk::text::is_blank;
    if (is_blank(owner) || is_blank(identity) || is_blank(input_fingerprint)) {
        return std::unexpected(LifecycleError::InvalidInput{
            "skill owner, identity, and input fingerprint must be non-empty"});
    }
    // Even a malformed marker line would leave the stamped text with two markers.
    if (!_helpers::marker_lines(content).empty()) {
        return std::unexpected(LifecycleError::InvalidInput{
            "generated skill content already contains an ownership marker"});
    }

    SkillOwnership ownership{
        .schema = 2,
        .owner = std::string(owner),
        .identity = std::string(identity),
        .input_fingerprint = std::string(input_fingerprint),
        .content_fingerprint = {},
    };
    auto provisional_line = _helpers::marker(ownership);
    if (!provisional_line) {
        return std::unexpected(std::move(provisional_line.error()));
    }
    const std::string provisional = _helpers::append_marker(content, *provisional_line);

    // The hash covers the provisional text, marker line included, so owner, identity and input
    // fingerprint are all under it; it cannot cover its own final value.
    ownership.content_fingerprint = _helpers::fingerprint_bytes(provisional);
    auto final_line = _helpers::marker(ownership);
    if (!final_line) {
        return std::unexpected(std::move(final_line.error()));
    }
    // Replacing the last occurrence hits the appended marker, not any identical text earlier in
    // the content.
    auto stamped = _helpers::replace_last(provisional, *provisional_line, *final_line);
    if (!stamped) {
        return std::unexpected(
            _helpers::serialization_error("could not replace provisional skill ownership marker"));
    }
    return std::move(*stamped);
}

}  // namespace tolvi_policy::lifecycle
