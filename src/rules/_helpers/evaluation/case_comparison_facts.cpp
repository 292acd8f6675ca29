// The CaseComparisons walk: the conditions of every CASE, at any depth, become comparison
// facts; results and ELSE are not conditions but are walked on for the CASEs inside them.
#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {

sql::WalkControl CaseComparisons::visit(const sql::Node& expression) {
    if (const auto* node_case = sql::node_cast<sql::Case>(&expression)) {
        if (node_case->operand != nullptr) {
            comparison_facts(*node_case->operand, context_, out_);
        }
        for (const sql::CaseWhen& when : node_case->whens) {
            if (when.condition != nullptr) {
                comparison_facts(*when.condition, context_, out_);
            }
        }
    }
    return sql::WalkControl::Continue;
}

void case_comparison_facts(const sql::Node& start,
                           const std::shared_ptr<const SourceContext>& context,
                           std::vector<ComparisonFact>& out) {
    CaseComparisons walk(context, out);
    sql::walk(start, walk);
}

}  // namespace vesk::rules::_helpers::evaluation
