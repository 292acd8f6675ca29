/*
 * Runs the three project-level checks in a fixed order, each only when its rule is selected, so
 * that order is the order of their faults.
 */
#include "rules/_helpers/evaluation/first_model.hpp"

#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/main.hpp"

namespace vesk::rules {

namespace evaluation = _helpers::evaluation;

void first_model_checks(const models::EvaluateRequest& request, const models::VeskConfig& config,
                        const SelectedRuleMap& selected, FaultCollector& collector) {
    if (const models::RuleMetadata* rule = evaluation::selected_rule(selected, "VTRVH101")) {
        evaluation::duplicate_enums(request, *rule, collector);
    }
    if (const models::RuleMetadata* rule = evaluation::selected_rule(selected, "VTRVH201")) {
        // Placement is judged against the configured domains; an empty list accepts any domain
        // folder.
        evaluation::declaration_domain_placement(request, config.domains, *rule, collector);
    }
    if (const models::RuleMetadata* rule = evaluation::selected_rule(selected, "VTRVX201")) {
        // The selection is passed on so that only selected custom rules are counted.
        evaluation::custom_rule_test_coverage(request.custom_rules, config, selected, *rule,
                                              collector);
    }
}

}  // namespace vesk::rules
