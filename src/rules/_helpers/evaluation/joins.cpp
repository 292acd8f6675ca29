// The join checks, judged per SELECT from its join facts: comma joins, joins without a key and
// cross joins.
#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"

namespace vesk::rules::_helpers::evaluation {

// VTRVJ001, VTRVJ101, VTRVJ002: joins that do not say how rows meet. A comma join hides its
// condition in WHERE, a join without a constraint (or with one that is always true) multiplies
// rows silently, and a CROSS JOIN is a Cartesian product that needs a reasoned exception. Each
// rule is guarded on its own; faults follow the SELECTs, and within one its joins, in order.
//   fails: FROM a, b; FROM a JOIN b ON TRUE; FROM a CROSS JOIN b
//   passes: FROM a JOIN b USING (id)
void join_checks(Context& context) {
    const models::RuleMetadata* comma_rule = selected_rule(context.selected, "VTRVJ001");
    const models::RuleMetadata* key_rule = selected_rule(context.selected, "VTRVJ101");
    const models::RuleMetadata* cross_rule = selected_rule(context.selected, "VTRVJ002");
    if (comma_rule == nullptr && key_rule == nullptr && cross_rule == nullptr) {
        return;
    }
    for (const SelectFacts& select : context.select_facts()) {
        if (comma_rule != nullptr && select.from_count > 1) {
            context.collector.push(fault(*comma_rule, context.model, select.position));
        }
        for (const JoinFact join : select.join_facts) {
            const models::RuleMetadata* rule = nullptr;
            switch (join) {
                case JoinFact::Cross:
                    rule = cross_rule;
                    break;
                case JoinFact::Unconstrained:
                case JoinFact::AlwaysTrue:
                    rule = key_rule;
                    break;
                case JoinFact::Acceptable:
                    break;
            }
            if (rule != nullptr) {
                context.collector.push(fault(*rule, context.model, select.position));
            }
        }
    }
}

}  // namespace vesk::rules::_helpers::evaluation
