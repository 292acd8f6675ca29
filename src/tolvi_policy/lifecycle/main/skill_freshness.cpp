#include "tolvi_policy/lifecycle/main/skill_freshness.hpp"

#include <string>

#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/_helpers/skills.hpp"

namespace tolvi_policy::lifecycle {

SkillFreshness skill_freshness(std::optional<std::string_view> content, std::string_view owner,
                               std::string_view identity, std::string_view input_fingerprint) {
    if (!content) {
        return SkillFreshness::Missing;
    }
    const auto parsed = _helpers::parse_marker(*content);
    if (!parsed) {
        return SkillFreshness::Malformed;
    }
    if (!parsed->ownership) {
        return SkillFreshness::Unowned;
    }
    const SkillOwnership& stamped = *parsed->ownership;
    if (stamped.owner != owner) {
        return SkillFreshness::Unowned;
    }

    // The fingerprint was taken over the text with the marker rebuilt in canonical form and an
    // empty content fingerprint, so a marker rewritten with other blanks or key order still
    // matches while any edited byte does not.
    SkillOwnership provisional = stamped;
    provisional.content_fingerprint.clear();
    const auto provisional_line = _helpers::marker(provisional);
    if (!provisional_line) {
        return SkillFreshness::Malformed;
    }
    const auto unstamped = _helpers::replace_last(*content, parsed->line, *provisional_line);
    if (!unstamped) {
        return SkillFreshness::Malformed;
    }
    if (_helpers::fingerprint_bytes(*unstamped) != stamped.content_fingerprint) {
        return SkillFreshness::Divergent;
    }
    if (stamped.identity == identity && stamped.input_fingerprint == input_fingerprint) {
        return SkillFreshness::Fresh;
    }
    return SkillFreshness::Stale;
}

}  // namespace tolvi_policy::lifecycle
