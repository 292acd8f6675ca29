#include <algorithm>

#include "engine/_helpers/evaluation.hpp"
#include "rules/main.hpp"

namespace vesk::engine::_helpers::evaluation {

// A cache entry knows neither whether its model was first when it was stored nor what the
// project-level checks of the first model read (every model's enums, the custom rules), so
// their faults are never served from it: they are dropped from every entry, and the checks run
// afresh when the entry serves the first model.
std::vector<models::Fault> cached_model_faults(std::vector<models::Fault> cached,
                                               std::size_t position,
                                               const models::VeskConfig& config,
                                               const rules::SelectedRuleMap& selected,
                                               const models::EvaluateRequest& request) {
    using rules::first_model_codes;
    std::erase_if(cached, [](const models::Fault& fault) {
        return std::ranges::find(first_model_codes, fault.code) != first_model_codes.end();
    });
    if (position == 0) {
        rules::FaultCollector collector;
        rules::first_model_checks(request, config, selected, collector);
        std::ranges::move(std::move(collector).take(), std::back_inserter(cached));
    }
    return cached;
}

}  // namespace vesk::engine::_helpers::evaluation
