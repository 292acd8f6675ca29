// Rule fixtures as data: the built-in rules with a chosen selection and an expected fault read
// from JSON (its remediation the rule's catalogue text unless the case gives one).
//
//   const BuiltinRules rules({"VTRVR001"});
//   auto faults = evaluate_alone(model, config, rules.selected());
//   EXPECT_EQ(shown(faults), json::write_compact(rules.faults_at(model.relative_path, expected)));
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "json/record.hpp"
#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "models/rule_metadata.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"
#include "support/rule_selection.hpp"

namespace vesk::test_support {

struct ExpectedFault {
    std::string code;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;
    std::optional<std::string> remediation;
};

// The 44 built-in rules, of which the given codes are selected.
class BuiltinRules {
  public:
    explicit BuiltinRules(const std::vector<std::string>& codes)
        : selected_(builtin_.select_known(codes)) {}

    [[nodiscard]] rules::SelectedRuleMap selected() const { return selected_; }

    // The faults the expectations describe, anchored at `path`; an expected code that is not
    // built in fails the test.
    [[nodiscard]] std::vector<models::Fault> faults_at(
        const std::string& path, const std::vector<ExpectedFault>& expected) const {
        std::vector<models::Fault> faults;
        for (const ExpectedFault& e : expected) {
            const models::RuleMetadata* rule = builtin_.find(e.code);
            if (rule == nullptr) {
                ADD_FAILURE() << "not a built-in code: " << e.code;
            }
            faults.push_back({e.code, path, e.line, e.column, e.message,
                              e.remediation.value_or(rule ? rule->remediation : "")});
        }
        return faults;
    }

  private:
    RuleSelection builtin_;
    rules::SelectedRuleMap selected_;
};

// One model evaluated with an empty request and no threshold overrides, leaving out the
// project-level checks that run once per evaluation.
inline std::expected<std::vector<models::Fault>, std::string> evaluate_alone(
    const models::Model& model, const models::VeskConfig& config,
    const rules::SelectedRuleMap& selected) {
    const models::EvaluateRequest request;
    return rules::evaluate_model(model, config, selected, request, {}, false);
}

// Faults as compact JSON, or the failure's message after "error: ", for readable mismatches.
inline std::string shown(const std::expected<std::vector<models::Fault>, std::string>& result) {
    return result ? json::write_compact(*result) : "error: " + result.error();
}

}  // namespace vesk::test_support

template <>
struct vesk::json::Record<vesk::test_support::ExpectedFault> {
    using R = vesk::test_support::ExpectedFault;
    static constexpr std::string_view name = "ExpectedFault";
    static constexpr auto fields = std::tuple{
        field("code", &R::code, required),
        field("line", &R::line, required),
        field("column", &R::column, required),
        field("message", &R::message, required),
        field("remediation", &R::remediation, optional_defaulted),
    };
};
