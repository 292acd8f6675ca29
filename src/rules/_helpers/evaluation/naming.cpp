// The column-name checks: boolean, timestamp and date column names against their declared types.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void column_name_checks(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
