// The layer and reference checks: where a model sits among the layers, what it may read, and
// how its name, folder, source tokens, references and contract agree.
#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

void forward_only_references(Context& /*context*/) {}

void declared_table_references(Context& /*context*/) {}

void model_name_grammar(Context& /*context*/) {}

void folder_layer(Context& /*context*/) {}

void source_token_policy(Context& /*context*/) {}

void reference_name_policy(Context& /*context*/) {}

void enforced_contract(Context& /*context*/) {}

}  // namespace vesk::rules::_helpers::evaluation
