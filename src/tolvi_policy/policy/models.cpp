/*
 * Maps each tier to its name. The return after the switch gives Blocking for any value outside the
 * enum.
 */
#include "tolvi_policy/policy/models.hpp"

namespace tolvi_policy::policy {

std::string_view to_text(PolicyTier tier) {
    switch (tier) {
        case PolicyTier::Blocking:
            return "Blocking";
        case PolicyTier::Warning:
            return "Warning";
        case PolicyTier::Ignored:
            return "Ignored";
    }
    return "Blocking";
}

}  // namespace tolvi_policy::policy
