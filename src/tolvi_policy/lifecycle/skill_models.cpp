/*
 * Maps each freshness class to the lower-case text shown to the host.
 */
#include "tolvi_policy/lifecycle/skill_models.hpp"

namespace tolvi_policy::lifecycle {

std::string_view to_text(SkillFreshness freshness) {
    switch (freshness) {
        case SkillFreshness::Fresh:
            return "fresh";
        case SkillFreshness::Missing:
            return "missing";
        case SkillFreshness::Unowned:
            return "unowned";
        case SkillFreshness::Stale:
            return "stale";
        case SkillFreshness::Divergent:
            return "divergent";
        case SkillFreshness::Malformed:
            return "malformed";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which reads as
    // malformed.
    return "malformed";
}

}  // namespace tolvi_policy::lifecycle
