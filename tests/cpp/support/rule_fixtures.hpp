// Rule fixtures as data: the built-in rules with a chosen selection, an expected fault read from
// JSON (its remediation the rule's catalogue text unless the case gives one), and a fixture
// file's text.
//
//   const BuiltinRules rules({"VTRVR001"});
//   auto faults = evaluate_model(model, config, rules.selected(), request, {}, false);
//   EXPECT_EQ(shown(faults), json::write_compact(rules.faults_at(model.relative_path, expected)));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "json/record.hpp"
#include "models/fault.hpp"
#include "models/rule_metadata.hpp"
#include "rules/_helpers/catalogue.hpp"
#include "rules/models.hpp"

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
    explicit BuiltinRules(const std::vector<std::string>& codes) {
        for (const std::string& code : codes) {
            const models::RuleMetadata* rule = find(code);
            if (rule == nullptr) {
                ADD_FAILURE() << "not a built-in code: " << code;
                continue;
            }
            selection_.push_back(rule);
        }
        std::ranges::sort(selection_, {}, &models::RuleMetadata::code);
    }

    [[nodiscard]] rules::SelectedRuleMap selected() const {
        return rules::selected_rule_map(selection_);
    }

    // The faults the expectations describe, anchored at `path`.
    [[nodiscard]] std::vector<models::Fault> faults_at(
        const std::string& path, const std::vector<ExpectedFault>& expected) const {
        std::vector<models::Fault> faults;
        for (const ExpectedFault& e : expected) {
            const models::RuleMetadata* rule = find(e.code);
            faults.push_back({e.code, path, e.line, e.column, e.message,
                              e.remediation.value_or(rule ? rule->remediation : "")});
        }
        return faults;
    }

  private:
    [[nodiscard]] const models::RuleMetadata* find(std::string_view code) const {
        const auto found = std::ranges::find(rules_, code, &models::RuleMetadata::code);
        return found == rules_.end() ? nullptr : &*found;
    }

    std::vector<models::RuleMetadata> rules_ = rules::_helpers::catalogue();
    rules::_helpers::Selection selection_;
};

// Faults as compact JSON, or the failure's message after "error: ", for readable mismatches.
inline std::string shown(const std::expected<std::vector<models::Fault>, std::string>& result) {
    return result ? json::write_compact(*result) : "error: " + result.error();
}

inline std::string read_fixture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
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
