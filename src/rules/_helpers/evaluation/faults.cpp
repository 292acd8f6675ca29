/*
 * Builds faults from a rule's catalogue entry and a model or path. `selected_rule` turns a
 * compile-time-checked code into the rule's metadata, and null means the check must not run. The
 * three builders differ only in where the message, remediation and location come from.
 */
#include "rules/_helpers/evaluation/faults.hpp"

#include <utility>

namespace vesk::rules::_helpers::evaluation {

const models::RuleMetadata* selected_rule(const SelectedRuleMap& selected, RuleCode code) {
    // Looked up by the code's text; an absent key yields null rather than an error.
    const auto found = selected.find(code.text());
    return found == selected.end() ? nullptr : found->second;
}

models::Fault fault(const models::RuleMetadata& rule, const models::Model& model,
                    std::optional<Position> position) {
    const Position at = position.value_or(Position{1, 1});
    return models::Fault{rule.code, model.relative_path, at.line,
                         at.column, rule.message,        rule.remediation};
}

models::Fault custom_fault_impl(const models::Model& model, const models::RuleMetadata& rule,
                                std::optional<Position> position, std::string message,
                                std::optional<std::string> remediation) {
    // The catalogue texts are copied only where the check brings none of its own.
    const Position at = position.value_or(Position{1, 1});
    // A given remediation is moved out of the optional; otherwise the catalogue's is copied.
    return models::Fault{
        rule.code, model.relative_path, at.line,
        at.column, std::move(message),  remediation ? std::move(*remediation) : rule.remediation};
}

models::Fault path_fault(std::string path, const models::RuleMetadata& rule, std::string message,
                         std::string remediation) {
    // Only the code comes from the rule, and every text is the caller's.
    return models::Fault{rule.code, std::move(path),    1,
                         1,         std::move(message), std::move(remediation)};
}

}  // namespace vesk::rules::_helpers::evaluation
