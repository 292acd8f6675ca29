// The decision-literal checks over the comparisons of a model query: enum values and numbers
// written by hand where a named declaration belongs.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void evaluate_literal_rules(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
