// The decision-literal checks through a whole model evaluation: which comparisons give
// VTRVH001 and VTRVH002 faults, in which order and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/main.hpp"
#include "support/rule_selection.hpp"
#include "support/small_stack.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using test_support::RuleSelection;

// A fault reduced to code and position; operator<< lets gtest print it on a mismatch.
struct Found {
    std::string code;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << found.code << "@" << found.line << ":" << found.column;
}

// A source import CTE named src and a terminal SELECT over it; `where` is its filter.
std::string model_sql(std::string_view from, std::string_view where) {
    // The filter sits on the fourth line. Column 7 there is the first character after "WHERE ", 6
    // characters plus one.
    return "WITH src AS (SELECT * FROM __source(\"shop\", \"orders\"))\n"
           "SELECT a\nFROM " +
           std::string(from) + "\nWHERE " + std::string(where);
}

// The default request supplies an empty config. A failed evaluation records a failure and yields
// no faults.
std::vector<Found> literal_faults(const models::Model& model, const SelectedRuleMap& selected) {
    const models::EvaluateRequest request;
    const auto faults = evaluate_model(model, request.config, selected, request, {}, false);
    EXPECT_TRUE(faults.has_value()) << faults.error();
    std::vector<Found> found;
    for (const models::Fault& fault : faults.value_or(std::vector<models::Fault>{})) {
        found.push_back({fault.code, fault.line, fault.column});
    }
    return found;
}

TEST(LiteralRules, ComparisonsWithHandWrittenLiterals) {
    struct Case {
        std::string_view name;
        std::string from;
        std::string where;
        // The authored SQL; the compiled SQL is always the query above.
        std::string authored;
        std::vector<Found> expected;
    };
    // A literal faults only if it also appears in the authored SQL, quoted for enum values. The
    // numbers 1, 0 and -1 and BETWEEN bounds are exempt, and a source-side LOWER of the column
    // removes the enum fault unless the literal was written. In "each comparison in order", status
    // starts at column 6 + 17 + 1 = 24, after "WHERE " and "amount > 100 AND ".
    const std::vector<Case> cases{
        {"enum literal written by hand",
         "src",
         "status = 'paid'",
         "status = 'paid'",
         {{"VTRVH001", 4, 7}}},
        {"literal only in the compiled SQL", "src", "status = 'paid'", "status = @enum_paid", {}},
        {"unquoted text is not the literal", "src", "status = 'paid'", "paid", {}},
        {"not an enum column", "src", "kind = 'paid'", "kind = 'paid'", {}},
        {"enum columns compare exact bytes", "src", "STATUS = 'paid'", "STATUS = 'paid'", {}},
        {"normalized from the source side", "src AS s", "LOWER(s.status) = 'paid'", "", {}},
        {"normalized from the single source, unqualified", "src", "LOWER(status) = 'paid'", "", {}},
        {"normalized from the source side, literal written",
         "src AS s",
         "LOWER(s.status) = 'paid'",
         "'paid'",
         {{"VTRVH001", 4, 7}}},
        {"normalized from elsewhere",
         "src AS s",
         "LOWER(x.status) = 'paid'",
         "",
         {{"VTRVH001", 4, 7}}},
        {"wrapped literal", "src", "status = LOWER('PAID')", "", {{"VTRVH001", 4, 7}}},
        {"number written by hand", "src", "amount > 100", "amount > 100", {{"VTRVH002", 4, 7}}},
        {"self-explanatory numbers",
         "src",
         "amount > 1 OR amount >= 0 OR amount > -1",
         "amount > 1 OR amount >= 0 OR amount > -1",
         {}},
        {"between is no comparison",
         "src",
         "amount BETWEEN 5 AND 10",
         "amount BETWEEN 5 AND 10",
         {}},
        {"a number inside a name", "src", "amount > 5", "col5", {{"VTRVH002", 4, 7}}},
        {"-10, then 10", "src", "x = -10", "x = 10", {{"VTRVH002", 4, 7}}},
        {"number not written", "src", "x = -10", "x = -9", {}},
        {"enum before number at one comparison",
         "src",
         "status + 7 = 'paid'",
         "status + 7 = 'paid'",
         {{"VTRVH001", 4, 7}, {"VTRVH002", 4, 7}}},
        {"one fault per rule and comparison",
         "src",
         "status = 'a' || 'b' || 12 || 13",
         "'a' 'b' 12 13",
         {{"VTRVH001", 4, 7}, {"VTRVH002", 4, 7}}},
        {"each comparison in order",
         "src",
         "amount > 100 AND status = 'paid'",
         "100 'paid'",
         {{"VTRVH002", 4, 7}, {"VTRVH001", 4, 24}}},
    };
    const RuleSelection rules;
    const SelectedRuleMap selected = rules.select({"VTRVH001", "VTRVH002"});
    for (const Case& c : cases) {
        models::Model model;
        model.relative_path = "models/mart/orders.sql";
        model.query_sql = model_sql(c.from, c.where);
        model.authored_sql = c.authored;
        model.enum_columns = {"status"};
        // The enum column is the exact name status, so STATUS does not count.
        EXPECT_EQ(literal_faults(model, selected), c.expected) << c.name;
    }
}

// With both rules possible at one comparison, each appears only when selected, and an unrelated
// rule gives nothing.
TEST(LiteralRules, EachRuleOnlyWhenSelected) {
    models::Model model;
    model.relative_path = "models/mart/orders.sql";
    model.query_sql = model_sql("src", "status + 7 = 'paid'");
    model.authored_sql = model.query_sql;
    model.enum_columns = {"status"};
    const RuleSelection rules;
    EXPECT_EQ(literal_faults(model, rules.select({"VTRVH002"})),
              (std::vector<Found>{{"VTRVH002", 4, 7}}));
    EXPECT_EQ(literal_faults(model, rules.select({"VTRVH001"})),
              (std::vector<Found>{{"VTRVH001", 4, 7}}));
    EXPECT_TRUE(literal_faults(model, rules.select({"VTRVS302"})).empty());
}

// The comparisons of a chain nest inside each other, each holding every literal to its left;
// the checks answer them from shared indexes, without copying or recursing.
TEST(LiteralRules, LongComparisonChainOnASmallStack) {
    // Terms alternate 'v' and 2. Each comparison holds every literal to its left, so every one
    // except the innermost yields both faults.
    constexpr int terms = 50'000;
    std::string where = "status";
    for (int i = 0; i < terms; ++i) {
        where += i % 2 == 0 ? " = 'v'" : " = 2";
    }
    models::Model model;
    model.relative_path = "models/mart/orders.sql";
    model.query_sql = model_sql("src", where);
    model.authored_sql = "'v' 2";
    model.enum_columns = {"status"};
    const RuleSelection rules;
    const SelectedRuleMap selected = rules.select({"VTRVH001", "VTRVH002"});
    std::vector<Found> found;
    // Runs on a 1 MiB stack, which a copy or recursion per nested comparison would be expected to
    // overflow.
    ASSERT_TRUE(test_support::run_on_small_stack(1 << 20,
                                                 [&] { found = literal_faults(model, selected); }));
    // The innermost comparison, status = 'v', has no number.
    ASSERT_EQ(found.size(), 2u * terms - 1);
    // 1 + 2 × 49,999 faults. All sit at 4:7 because every comparison starts at status, and the
    // last one is the innermost comparison's enum fault.
    EXPECT_EQ(found.back(), (Found{"VTRVH001", 4, 7}));
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
