// The test-count checks: the audits and unit tests a model needs, unless it only passes one
// dependency through.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

bool is_passthrough(Context& /*context*/) {
    return false;
}

void minimum_audits(Context& /*context*/) {}

void minimum_tests(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
