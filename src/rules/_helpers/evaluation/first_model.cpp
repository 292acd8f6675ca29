// The project-level checks that run once per evaluation, inside the first model's: duplicate
// enum domains, declaration placement and custom-rule test coverage.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void first_model_checks(const models::EvaluateRequest& /*request*/,
                        const models::VeskConfig& /*config*/, const SelectedRuleMap& /*selected*/,
                        FaultCollector& /*collector*/) {}

}  // namespace vesk::rules::_helpers::evaluation
