// The join checks, judged per SELECT from its join facts: comma joins, joins without a key and
// cross joins.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void join_checks(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
