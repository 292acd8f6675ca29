#include "rules/main.hpp"

namespace vesk::rules {

SelectedRuleMap selected_rule_map(const Selection& selection) {
    SelectedRuleMap selected;
    for (const models::RuleMetadata* rule : selection) {
        selected.emplace(rule->code, rule);
    }
    return selected;
}

}  // namespace vesk::rules
