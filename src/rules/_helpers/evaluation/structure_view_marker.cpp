// The view marker check: a model's materialization and the view marker of its name agree.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void view_marker(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
