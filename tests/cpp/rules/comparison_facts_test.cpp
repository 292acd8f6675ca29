// The expression walks: the comparison facts of one expression, the CASE conditions of a
// projection, column references, string literals, and questions asked of many facts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "query_facts_support.hpp"
#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::Case;
using testing::first_expression;
using testing::parse_one_query;
using testing::text_of;

// The facts of one walk over the query's WHERE (or first projection item), joined by " ; ".
template <typename Walk>
std::string facts_of(std::string_view sql, Walk walk) {
    // A parse failure becomes the result text, so a failing row shows the parser's error in place
    // of facts.
    auto parsed = parse_one_query(sql);
    if (parsed.query == nullptr) {
        return "error: " + parsed.error;
    }
    std::vector<ComparisonFact> facts;
    // The walk gets an empty SourceContext and appends to facts in its own order.
    walk(*first_expression(*parsed.query), std::make_shared<const SourceContext>(), facts);
    std::string out;
    for (const ComparisonFact& fact : facts) {
        out += (out.empty() ? "" : " ; ") + text_of(fact);
    }
    return out;
}

TEST(Comparisons, OneFactPerComparisonWithItsValues) {
    const Case cases[] = {
        {"a plain comparison", "SELECT * FROM t WHERE status = 'active'",
         "@1:23 s['active'] n[] i[status] w[]"},
        {"a column wrapped in a call", "SELECT * FROM t WHERE LOWER(o.status) = 'active'",
         "@1:23 s['active'] n[] i[status] w[o.status]"},
        {"a literal wrapped in a call", "SELECT * FROM t WHERE status = LOWER('Active')",
         "@1:23 s['Active'] n[] i[status] w[] ws"},
        {"a parenthesized literal is direct", "SELECT * FROM t WHERE status = ('active')",
         "@1:23 s['active'] n[] i[status] w[]"},
        {"numbers in walk order", "SELECT * FROM t WHERE COALESCE(x, 0) = 1",
         "@1:23 s[] n[0 1] i[x] w[x]"},
        {"repeats kept", "SELECT * FROM t WHERE x + 1 = 1", "@1:23 s[] n[1 1] i[x] w[x]"},
        {"minus: the signed text, then the number", "SELECT * FROM t WHERE x = -5",
         "@1:23 s[] n[-5 5] i[x] w[]"},
        {"minus twice", "SELECT * FROM t WHERE x = - -5", "@1:23 s[] n[--5 -5 5] i[x] w[]"},
        {"a direct qualified column is not wrapped", "SELECT * FROM t WHERE O.Status = 'x'",
         "@1:23 s['x'] n[] i[Status] w[]"},
        {"string kinds with their prefixes",
         "SELECT * FROM t WHERE x = E'a' OR y = N'b' OR z = U&'c' OR w = $$d$$",
         "@1:23 s[E'a'] n[] i[x] w[] ; @1:35 s[N'b'] n[] i[y] w[] ; @1:47 s[U&'c'] n[] i[z] w[] ; "
         "@1:60 s[] n[] i[w] w[]"},
        {"the position is the left operand's, on its own line",
         "SELECT *\nFROM t\nWHERE\n  (x) >= 2", "@4:3 s[] n[2] i[x] w[]"},
        {"an outer comparison before the one inside it", "SELECT * FROM t WHERE (a = 1) = TRUE",
         "@1:23 s[] n[1] i[a] w[a] ; @1:24 s[] n[1] i[a] w[]"},
        {"a chain: each fact reads only its own part", "SELECT * FROM t WHERE a = b = c",
         "@1:23 s[] n[] i[a b c] w[a b] ; @1:23 s[] n[] i[a b] w[]"},
        {"a subquery in an operand: outer first",
         "SELECT * FROM t WHERE x = (SELECT MAX(y) FROM t WHERE z = 'k')",
         "@1:23 s['k'] n[] i[x y z] w[y z] ws ; @1:55 s['k'] n[] i[z] w[]"},
        {"== and != are comparisons", "SELECT * FROM t WHERE a == 1 AND b != 2",
         "@1:23 s[] n[1] i[a] w[] ; @1:34 s[] n[2] i[b] w[]"},
        {"the other comparison operators",
         "SELECT * FROM t WHERE a < 1 AND a > 2 AND a <= 3 AND a >= 4 AND a <> 5",
         "@1:23 s[] n[1] i[a] w[] ; @1:33 s[] n[2] i[a] w[] ; @1:43 s[] n[3] i[a] w[] ; "
         "@1:54 s[] n[4] i[a] w[] ; @1:65 s[] n[5] i[a] w[]"},
        {"not comparisons",
         "SELECT * FROM t WHERE a <=> b OR a BETWEEN 1 AND 2 OR a IN (1, 2) OR a LIKE 'x%'", ""},
        {"a quantified comparison gives nothing", "SELECT * FROM t WHERE x = ANY (SELECT 1)", ""},
        {"but comparisons inside it do", "SELECT * FROM t WHERE x = ANY (SELECT 1 WHERE y = 2)",
         "@1:47 s[] n[2] i[y] w[]"},
    };
    // Each row runs the comparison walk alone and is tagged with its name.
    for (const Case& row : cases) {
        EXPECT_EQ(facts_of(row.sql, comparison_facts), row.expected) << row.name;
    }
}

// Only the CASE operand and the WHEN conditions give comparisons, and a CASE inside a THEN result
// gives its own. In the nested-WHEN row, the inner a = 1 at 1:29 is listed twice, and the outer
// fact's numbers hold 1 three times.
TEST(CaseComparisons, OnlyOperandsAndWhenConditions) {
    const Case cases[] = {
        {"conditions only, not results or ELSE", "SELECT CASE WHEN a = 1 THEN b = 2 ELSE c = 3 END",
         "@1:18 s[] n[1] i[a] w[]"},
        {"CASE x WHEN v gives nothing", "SELECT CASE status WHEN 'a' THEN 1 END", ""},
        {"a comparison as the operand", "SELECT CASE x = 1 WHEN TRUE THEN 1 END",
         "@1:13 s[] n[1] i[x] w[]"},
        {"a CASE in a result in its own turn",
         "SELECT CASE WHEN a = 1 THEN CASE WHEN b = 2 THEN 1 END END",
         "@1:18 s[] n[1] i[a] w[] ; @1:39 s[] n[2] i[b] w[]"},
        {"a CASE inside a WHEN condition counts twice",
         "SELECT CASE WHEN (CASE WHEN a = 1 THEN 1 END) = 1 THEN 2 END",
         "@1:18 s[] n[1 1 1] i[a] w[a] ; @1:29 s[] n[1] i[a] w[] ; @1:29 s[] n[1] i[a] w[]"},
        {"no CASE, no facts", "SELECT a = 1", ""},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(facts_of(row.sql, case_comparison_facts), row.expected) << row.name;
    }
}

// column_facts descends into calls, parentheses and subqueries: O.a comes out lowercased as o.a,
// (b) as b, and d and e come from the subquery. The subquery's 'x' also makes
// contains_string_literal true.
TEST(ColumnsAndStrings, WalkEveryNodeBelow) {
    auto parsed = parse_one_query(
        "SELECT * FROM t WHERE f(O.a, (b), c.b) || (SELECT d FROM u WHERE e = 'x')");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const sql::Node& where = *first_expression(*parsed.query);
    EXPECT_EQ(testing::joined(column_facts(where)), "o.a b c.b d e");
    EXPECT_TRUE(contains_string_literal(where));

    // Dollar-quoted, hex and double-quoted items here are not counted as string literals.
    auto numbers = parse_one_query("SELECT f(1, $$x$$, X'00', \"y\")");
    ASSERT_NE(numbers.query, nullptr) << numbers.error;
    EXPECT_FALSE(contains_string_literal(*first_expression(*numbers.query)));
}

// The facts of one chain share their values, and a question over them runs its test once per
// value, however many facts ask.
TEST(EntryQuestion, AnswersEachFactFromOneIndex) {
    // Six comparisons chain left to right, so the innermost is a = 7 and each outer fact holds the
    // values of the facts inside it.
    auto parsed = parse_one_query("SELECT * FROM t WHERE a = 7 = b = 1 = c = 15 = d");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<ComparisonFact> facts;
    // The context names one relation, t, and marks the query as single-source.
    auto context = std::make_shared<const SourceContext>(SourceContext{{"t"}, true});
    comparison_facts(*first_expression(*parsed.query), context, facts);
    ASSERT_EQ(facts.size(), 6U);  // outermost first: ... = d, then ... = 15, ... = a = 7

    int tests = 0;
    // The counter records how often the predicate runs, and 0, 1 and -1 fail it.
    EntryQuestion<std::string> named_number([&](const std::string& text) {
        ++tests;
        return text != "0" && text != "1" && text != "-1";
    });
    std::vector<std::string> firsts;
    for (const ComparisonFact& fact : facts) {
        const std::string* first = named_number.first(fact.numeric_values());
        firsts.push_back(first != nullptr ? *first : "none");
    }
    // Each fact's values start with 7 in walk order, so 7 is the first to pass for all six.
    EXPECT_EQ(testing::joined(firsts), "7 7 7 7 7 7");
    // Across all six facts the predicate ran once per distinct value, so answers are kept per
    // value and not per fact.
    EXPECT_EQ(tests, 3);  // 7, 1 and 15, once each

    // The innermost fact, a = 7, holds only 7; "a = 7 = b = 1" skips to nothing after 7.
    EntryQuestion<std::string> fifteen([](const std::string& text) { return text == "15"; });
    EXPECT_FALSE(fifteen.any(facts[5].numeric_values()));
    // The outermost fact holds every value of the chain, 15 among them.
    EXPECT_TRUE(fifteen.any(facts[0].numeric_values()));

    // This predicate form also receives the fact's SourceContext. With single_source true, an
    // unqualified column passes, because false differs from true.
    EntryQuestion<ColumnFact> outside_source(
        [](const ColumnFact& column, const SourceContext& source) {
            return column.qualifier.has_value() != source.single_source;
        });
    // The outermost fact's first wrapped column is the unqualified a, while the innermost fact has
    // no wrapped columns at all.
    EXPECT_EQ(outside_source.first(facts[0].wrapped_columns())->column, "a");
    EXPECT_FALSE(outside_source.any(facts[5].wrapped_columns()));
    // The relations and the single-source flag come from the context handed to the walk.
    EXPECT_EQ(facts[3].source_relations(), TextSet{"t"});
    EXPECT_TRUE(facts[3].single_source());
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
