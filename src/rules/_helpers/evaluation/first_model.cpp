#include "rules/_helpers/evaluation/first_model.hpp"

#include "rules/_helpers/evaluation/faults.hpp"

namespace vesk::rules::_helpers::evaluation {

void first_model_checks(const models::EvaluateRequest& request, const models::VeskConfig& config,
                        const SelectedRuleMap& selected, FaultCollector& collector) {
    if (const models::RuleMetadata* rule = selected_rule(selected, "VTRVH101")) {
        duplicate_enums(request, *rule, collector);
    }
    if (const models::RuleMetadata* rule = selected_rule(selected, "VTRVH201")) {
        declaration_domain_placement(request, config.domains, *rule, collector);
    }
    if (const models::RuleMetadata* rule = selected_rule(selected, "VTRVX201")) {
        custom_rule_test_coverage(request.custom_rules, config, selected, *rule, collector);
    }
}

}  // namespace vesk::rules::_helpers::evaluation
