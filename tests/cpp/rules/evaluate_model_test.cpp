// The model evaluation frame and the structure checks. The named cases of
// fixtures/structure.json run through one loop: each gives a model's path and SQL, a
// configuration and the selected rules, and the faults evaluate_model must return in order, or
// its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "rules/_helpers/catalogue.hpp"
#include "rules/_helpers/evaluation/evaluate_model.hpp"
#include "rules/models.hpp"
#include "support/small_stack.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// An expected fault; the remediation is the rule's catalogue text unless one is given.
struct ExpectedFault {
    std::string code;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;
    std::optional<std::string> remediation;
};

struct StructureCase {
    std::string name;
    std::string why;
    std::string relative_path;
    // The SQL as one text, or as lines joined with "\n" (no final "\n").
    std::string query_sql;
    std::vector<std::string> query_lines;
    models::VeskConfig config;
    std::vector<std::string> select;
    std::vector<ExpectedFault> faults;
    std::optional<std::string> error;
};

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation

template <>
struct vesk::json::Record<vesk::rules::_helpers::evaluation::ExpectedFault> {
    using R = vesk::rules::_helpers::evaluation::ExpectedFault;
    static constexpr std::string_view name = "ExpectedFault";
    static constexpr auto fields = std::tuple{
        field("code", &R::code, required),
        field("line", &R::line, required),
        field("column", &R::column, required),
        field("message", &R::message, required),
        field("remediation", &R::remediation, optional_defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::rules::_helpers::evaluation::StructureCase> {
    using R = vesk::rules::_helpers::evaluation::StructureCase;
    static constexpr std::string_view name = "StructureCase";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, required),
        field("why", &R::why, defaulted),
        field("relative_path", &R::relative_path, required),
        field("query_sql", &R::query_sql, defaulted),
        field("query_lines", &R::query_lines, defaulted),
        field("config", &R::config, defaulted),
        field("select", &R::select, required),
        field("faults", &R::faults, defaulted),
        field("error", &R::error, optional_defaulted),
    };
};

namespace vesk::rules::_helpers::evaluation {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The built-in rules and a selection of some of them by code.
class Rules {
  public:
    explicit Rules(const std::vector<std::string>& codes) {
        for (const std::string& code : codes) {
            const auto found = std::find_if(rules_.begin(), rules_.end(),
                                            [&](const auto& rule) { return rule.code == code; });
            if (found == rules_.end()) {
                ADD_FAILURE() << "not a built-in code: " << code;
                continue;
            }
            selection_.push_back(&*found);
        }
    }

    [[nodiscard]] SelectedRuleMap selected() const { return selected_rule_map(selection_); }

    [[nodiscard]] const models::RuleMetadata& rule(std::string_view code) const {
        return *std::find_if(rules_.begin(), rules_.end(),
                             [&](const auto& rule) { return rule.code == code; });
    }

  private:
    std::vector<models::RuleMetadata> rules_ = catalogue();
    Selection selection_;
};

std::expected<std::vector<models::Fault>, std::string> evaluate(const models::Model& model,
                                                                const models::VeskConfig& config,
                                                                const SelectedRuleMap& selected) {
    const models::EvaluateRequest request;
    return evaluate_model(model, config, selected, request, {}, false);
}

std::string shown(const std::expected<std::vector<models::Fault>, std::string>& result) {
    return result ? json::write_compact(*result) : "error: " + result.error();
}

TEST(EvaluateModel, StructureFixtures) {
    const std::string text = read_file(VESK_SOURCE_DIR "/tests/cpp/rules/fixtures/structure.json");
    const auto cases = json::read<std::vector<StructureCase>>(text);
    ASSERT_TRUE(cases.has_value()) << cases.error();
    ASSERT_FALSE(cases->empty());
    for (const StructureCase& c : *cases) {
        SCOPED_TRACE(c.name);
        const Rules rules(c.select);
        models::Model model;
        model.relative_path = c.relative_path;
        model.query_sql = c.query_sql;
        for (std::size_t i = 0; i < c.query_lines.size(); ++i) {
            model.query_sql += (i == 0 ? "" : "\n") + c.query_lines[i];
        }
        const auto result = evaluate(model, c.config, rules.selected());
        if (c.error) {
            EXPECT_EQ(shown(result), "error: " + *c.error);
            continue;
        }
        std::vector<models::Fault> expected;
        for (const ExpectedFault& e : c.faults) {
            expected.push_back({e.code, c.relative_path, e.line, e.column, e.message,
                                e.remediation.value_or(rules.rule(e.code).remediation)});
        }
        EXPECT_EQ(shown(result), json::write_compact(expected));
    }
}

// A long chain of set operations is flat, not nested, so the parser takes any length; the
// star check must neither recurse with it nor look at a branch twice.
TEST(EvaluateModel, HundredThousandStarBranchesOnASmallStack) {
    const Rules rules({"VTRVS202"});
    const SelectedRuleMap selected = rules.selected();
    for (const std::string_view branch : {"SELECT * FROM t", "(SELECT * FROM t)"}) {
        std::string sql(branch);
        for (int i = 1; i < 100'000; ++i) {
            sql += " UNION ALL ";
            sql += branch;
        }
        models::Model model;
        model.relative_path = "models/x.sql";
        model.query_sql = std::move(sql);
        std::string outcome;
        ASSERT_TRUE(test_support::run_on_small_stack(1 << 20, [&] {
            const auto faults = evaluate(model, models::VeskConfig{}, selected);
            outcome = faults ? std::to_string(faults->size()) + " faults" : faults.error();
        }));
        EXPECT_EQ(outcome, "99999 faults") << branch;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
