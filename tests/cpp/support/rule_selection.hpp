// The built-in rules for a rules test, kept alive beside the selection maps made from them.
//
//   RuleSelection rules;
//   SelectedRuleMap selected = rules.select({"VTRVH001", "VTRVH002"});
//   SelectedRuleMap fixture = rules.select_known(c.select);  // fails the test on a stray code
//   const models::RuleMetadata* rule = rules.find(code);  // null when not built in
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/rule_metadata.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"

namespace vesk::test_support {

struct RuleSelection {
    std::vector<models::RuleMetadata> rules = rules::catalogue();

    // The given built-in codes; a code outside the catalogue is left out.
    [[nodiscard]] rules::SelectedRuleMap select(
        std::initializer_list<std::string_view> codes) const {
        return select_range(codes);
    }

    [[nodiscard]] rules::SelectedRuleMap select(const std::vector<std::string>& codes) const {
        return select_range(codes);
    }

    // The given codes of a fixture, each of which must be a built-in code selected once: a code
    // outside the catalogue or given twice fails the test.
    [[nodiscard]] rules::SelectedRuleMap select_known(const std::vector<std::string>& codes) const {
        rules::SelectedRuleMap selected;
        for (const std::string& code : codes) {
            const models::RuleMetadata* rule = find(code);
            if (rule == nullptr) {
                ADD_FAILURE() << "not a built-in code: " << code;
            } else if (!selected.emplace(rule->code, rule).second) {
                ADD_FAILURE() << "a code selected twice: " << code;
            }
        }
        return selected;
    }

    [[nodiscard]] rules::SelectedRuleMap select_all() const {
        rules::SelectedRuleMap selected;
        for (const models::RuleMetadata& rule : rules) {
            selected.emplace(rule.code, &rule);
        }
        return selected;
    }

    // The built-in rule of that code, or null.
    [[nodiscard]] const models::RuleMetadata* find(std::string_view code) const {
        for (const models::RuleMetadata& rule : rules) {
            if (rule.code == code) {
                return &rule;
            }
        }
        return nullptr;
    }

    [[nodiscard]] const models::RuleMetadata& rule(std::string_view code) const {
        if (const models::RuleMetadata* found = find(code)) {
            return *found;
        }
        throw std::out_of_range("not a built-in rule code");
    }

  private:
    template <typename Codes>
    [[nodiscard]] rules::SelectedRuleMap select_range(const Codes& codes) const {
        rules::SelectedRuleMap selected;
        for (const models::RuleMetadata& rule : rules) {
            for (std::string_view code : codes) {
                if (rule.code == code) {
                    selected.emplace(rule.code, &rule);
                }
            }
        }
        return selected;
    }
};

}  // namespace vesk::test_support
