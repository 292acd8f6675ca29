// How every rule builds its faults, and how a check names its own code: a `RuleCode` is checked
// against the built-in catalogue when the program is compiled, so a misspelt code cannot switch
// a check off.
//
//   const models::RuleMetadata* rule = selected_rule(selected, "VTRVS001");
//   if (rule == nullptr) return;
//   collector.push(fault(*rule, model, std::nullopt));
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/fault.hpp"
#include "models/model.hpp"
#include "models/rule_metadata.hpp"
#include "rules/_helpers/catalogue_table.hpp"
#include "rules/_helpers/evaluation/position.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::evaluation {

[[nodiscard]] consteval bool is_catalogue_code(std::string_view code) {
    for (const CatalogueRow& row : catalogue_rows) {
        if (row.code == code) {
            return true;
        }
    }
    return false;
}

// A built-in rule code written in a check. Anything not in the catalogue fails to compile.
class RuleCode {
  public:
    // NOLINTNEXTLINE(google-explicit-constructor): written as a plain literal at every check.
    consteval RuleCode(const char* code) : text_(code) {
        if (!is_catalogue_code(text_)) {
            throw "not a built-in rule code";  // a compile-time error, never thrown at run time
        }
    }
    [[nodiscard]] constexpr std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

// The selected rule of that code, or null when the rule is not selected.
[[nodiscard]] const models::RuleMetadata* selected_rule(const SelectedRuleMap& selected,
                                                        RuleCode code);

// The rule's catalogue message and remediation, anchored at the model's path and the position
// (1, 1 when none is given).
[[nodiscard]] models::Fault fault(const models::RuleMetadata& rule, const models::Model& model,
                                  std::optional<Position> position);

// As `fault`, with the check's own message, and its own remediation when one is given.
[[nodiscard]] models::Fault custom_fault_impl(const models::Model& model,
                                              const models::RuleMetadata& rule,
                                              std::optional<Position> position, std::string message,
                                              std::optional<std::string> remediation);

// A fault about a file other than the model, at line 1, column 1.
[[nodiscard]] models::Fault path_fault(std::string path, const models::RuleMetadata& rule,
                                       std::string message, std::string remediation);

}  // namespace vesk::rules::_helpers::evaluation
