// The model evaluation frame and the structure checks. The named cases of
// fixtures/structure.json run through one loop: each gives a model's path and SQL, a
// configuration and the selected rules, and the faults evaluate_model must return in order, or
// its message.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "models/configuration/config.hpp"
#include "models/model.hpp"
#include "rules/models.hpp"
#include "support/read_file.hpp"
#include "support/rule_fixtures.hpp"
#include "support/small_stack.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

struct StructureCase {
    std::string name;
    std::string why;
    std::string relative_path;
    // The SQL as one text, or as lines joined with "\n" (no final "\n").
    std::string query_sql;
    std::vector<std::string> query_lines;
    models::VeskConfig config;
    std::vector<std::string> select;
    std::vector<test_support::ExpectedFault> faults;
    std::optional<std::string> error;
};

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation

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

using test_support::BuiltinRules;
using test_support::evaluate_alone;
using test_support::ExpectedFault;
using test_support::read_file;
using test_support::shown;

TEST(EvaluateModel, StructureFixtures) {
    const std::string text = read_file(VESK_SOURCE_DIR "/tests/cpp/rules/fixtures/structure.json");
    const auto cases = json::read<std::vector<StructureCase>>(text);
    ASSERT_TRUE(cases.has_value()) << cases.error();
    ASSERT_FALSE(cases->empty());
    for (const StructureCase& c : *cases) {
        SCOPED_TRACE(c.name);
        const BuiltinRules rules(c.select);
        models::Model model;
        model.relative_path = c.relative_path;
        model.query_sql = c.query_sql;
        for (std::size_t i = 0; i < c.query_lines.size(); ++i) {
            model.query_sql += (i == 0 ? "" : "\n") + c.query_lines[i];
        }
        const auto result = evaluate_alone(model, c.config, rules.selected());
        if (c.error) {
            EXPECT_EQ(shown(result), "error: " + *c.error);
            continue;
        }
        EXPECT_EQ(shown(result), json::write_compact(rules.faults_at(c.relative_path, c.faults)));
    }
}

// A long chain of set operations is flat, not nested, so the parser takes any length; the
// star check must neither recurse with it nor look at a branch twice.
TEST(EvaluateModel, HundredThousandStarBranchesOnASmallStack) {
    const BuiltinRules rules({"VTRVS202"});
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
            const auto faults = evaluate_alone(model, models::VeskConfig{}, selected);
            outcome = faults ? std::to_string(faults->size()) + " faults" : faults.error();
        }));
        EXPECT_EQ(outcome, "99999 faults") << branch;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
