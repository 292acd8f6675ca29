// The view marker check: a model's materialization and the view marker of its name agree.
#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/model_name.hpp"
#include "rules/_helpers/evaluation/model_settings.hpp"

namespace vesk::rules::_helpers::evaluation {

// VTRVS401: a view whose layer lacks the "_v" marker, or a "_v" layer that is not a view. Readers
// should see from the name alone that every read of the model runs its query.
//   fails: finance__stg__orders materialized "view"; passes: finance__stg_v__orders as a view
void view_marker(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS401");
    if (rule == nullptr) {
        return;
    }
    const std::optional<NameParts> name = parse_name(context.model.name);
    if (!name) {
        return;
    }
    if (setting_is_text(context.model, "materialized", "view") != name->view) {
        context.collector.push(fault(*rule, context.model, std::nullopt));
    }
}

}  // namespace vesk::rules::_helpers::evaluation
