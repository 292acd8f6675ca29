// Keywords as names where nothing else can stand: DESC, ASC, ALL, LEFT and RIGHT as columns and
// lambda parameters, reserved words as the first part of a dotted name and as CTE names, FINAL
// as the alias of a relation that is no table name. The readings the words had where they do
// mean something stay, and so do the refusals where a keyword could still begin its clause.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "sql/main.hpp"
#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

using testing::expect_failures;
using testing::expect_forms;
using testing::FailCase;
using testing::FormCase;
using testing::name_text;
using testing::parse_one_query;
using testing::root_select;
using testing::walked_at;

TEST(KeywordNames, FormsParseWalkAndRenderToAFixedPoint) {
    const FormCase cases[] = {
        {"FINAL after a derived table is its alias",
         "select final.a from (select 1 as a) final where final.a > 0",
         "CompoundIdentifier:final.a@1:8 Literal:1@1:29 BinaryOperation@1:49 "
         "CompoundIdentifier:final.a@1:49 Literal:0@1:59",
         "SELECT final.a FROM (SELECT 1 AS a) AS final WHERE final.a > 0"},
        {"FINAL after a nested join and UNNEST is their alias",
         "select * from (a join b on a.id = b.id) final, unnest(xs) final",
         "BinaryOperation@1:28 CompoundIdentifier:a.id@1:28 CompoundIdentifier:b.id@1:35 "
         "Identifier:xs@1:55",
         "SELECT * FROM (a JOIN b ON a.id = b.id) AS final, UNNEST(xs) AS final"},
        {"reserved CTE names, read as tables and qualifiers further on",
         "with pivot as (select 1 as a), order as (select a from pivot) "
         "select order.a from order join pivot on pivot.a = order.a",
         "Literal:1@1:23 Identifier:a@1:49 CompoundIdentifier:order.a@1:70 BinaryOperation@1:103 "
         "CompoundIdentifier:pivot.a@1:103 CompoundIdentifier:order.a@1:113",
         "WITH pivot AS (SELECT 1 AS a), order AS (SELECT a FROM pivot) SELECT order.a FROM order "
         "JOIN pivot ON pivot.a = order.a"},
        {"a reserved CTE name with columns and MATERIALIZED",
         "with left (a) as materialized (select 1) select left.a from left",
         "Literal:1@1:39 CompoundIdentifier:left.a@1:49",
         "WITH left (a) AS MATERIALIZED (SELECT 1) SELECT left.a FROM left"},
        // Render writes CONNECT BY before WHERE: the CTE counts wherever it stands.
        {"a reserved CTE name read before its CTE is",
         "select a from t where a in (with order as (select 1 as a) select a from order) "
         "connect by prior a = (select a from order)",
         "Identifier:a@1:8 BinaryOperation@1:91 UnaryOperation@1:91 Identifier:a@1:97 "
         "Subquery@1:101 Identifier:a@1:109 InSubquery@1:23 Identifier:a@1:23 Literal:1@1:51 "
         "Identifier:a@1:66",
         "SELECT a FROM t CONNECT BY PRIOR a = (SELECT a FROM order) WHERE a IN (WITH order AS "
         "(SELECT 1 AS a) SELECT a FROM order)"},
        {"reserved words before a dot, in columns and a qualified star",
         "select order.id, left.foo, right.*, t.desc from t",
         "CompoundIdentifier:order.id@1:8 CompoundIdentifier:left.foo@1:18 "
         "CompoundIdentifier:t.desc@1:37",
         "SELECT order.id, left.foo, right.*, t.desc FROM t"},
        {"reserved words before a dot in table names",
         "select * from order.items as i join left.t on true", "Literal:true@1:47",
         "SELECT * FROM order.items AS i JOIN left.t ON true"},
        {"LEFT and RIGHT as lambda parameters",
         "select transform(xs, (left, right) -> left - right), filter(xs, left -> left > 0) "
         "from t",
         "Function@1:8 Identifier:xs@1:18 BinaryOperation@1:22 Tuple@1:22 Identifier:left@1:23 "
         "Identifier:right@1:29 BinaryOperation@1:39 Identifier:left@1:39 "
         "Identifier:right@1:46 Function@1:54 Identifier:xs@1:61 BinaryOperation@1:65 "
         "BinaryOperation@1:65 Identifier:left@1:65 Identifier:left@1:73 Literal:0@1:80",
         "SELECT transform(xs, (left, right) -> left - right), filter(xs, left -> left > 0) "
         "FROM t"},
        {"DESC, ASC, LEFT and RIGHT as columns, before and after a direction",
         "select desc, asc, left, right from t order by desc desc, asc",
         "Identifier:desc@1:8 Identifier:asc@1:14 Identifier:left@1:19 Identifier:right@1:25 "
         "Identifier:desc@1:47 Identifier:asc@1:58",
         "SELECT desc, asc, left, right FROM t ORDER BY desc DESC, asc"},
        {"ALL as a column where no quantifier can stand",
         "select all, b from t where all = 1 group by all, b",
         "Identifier:all@1:8 Identifier:b@1:13 BinaryOperation@1:28 Identifier:all@1:28 "
         "Literal:1@1:34 Identifier:all@1:45 Identifier:b@1:50",
         "SELECT all, b FROM t WHERE all = 1 GROUP BY all, b"},
        {"ALL as a column before ',' and '.' in calls and ORDER BY",
         "select count(all, x), f(all.x) from t order by all.x",
         "Function@1:8 Identifier:all@1:14 Identifier:x@1:19 Function@1:23 "
         "CompoundIdentifier:all.x@1:25 CompoundIdentifier:all.x@1:48",
         "SELECT count(all, x), f(all.x) FROM t ORDER BY all.x"},
        // Render writes CONNECT BY before WHERE and WINDOW before QUALIFY, so the column ends up
        // right before the set operator.
        {"LEFT before a set operator where an operand must stand",
         "select a from t where x = left start with a connect by prior a = b union select 1",
         "Identifier:a@1:8 Identifier:a@1:43 BinaryOperation@1:56 UnaryOperation@1:56 "
         "Identifier:a@1:62 Identifier:b@1:66 BinaryOperation@1:23 Identifier:x@1:23 "
         "Identifier:left@1:27 Literal:1@1:81",
         "SELECT a FROM t START WITH a CONNECT BY PRIOR a = b WHERE x = left UNION SELECT 1"},
        {"LEFT as a whole condition before a set operator",
         "select a from t qualify left window w as () intersect select 1",
         "Identifier:a@1:8 Identifier:left@1:25 Literal:1@1:62",
         "SELECT a FROM t WINDOW w AS () QUALIFY left INTERSECT SELECT 1"},
        {"keyword columns inside a window",
         "select sum(x) over (partition by left order by desc) from t",
         "Function@1:8 Identifier:x@1:12 Identifier:left@1:34 Identifier:desc@1:48",
         "SELECT sum(x) OVER (PARTITION BY left ORDER BY desc) FROM t"},
    };
    expect_forms(cases, walked_at);
}

// The words still mean what they meant wherever they can: each text here parsed before, into
// this same tree.
TEST(KeywordNames, KeptReadings) {
    const FormCase cases[] = {
        {"FINAL after a table name is the modifier", "select a from t final", "Identifier:a@1:8",
         "SELECT a FROM t FINAL"},
        {"SELECT ALL with nothing after it is the quantifier", "select all from t", "",
         "SELECT ALL FROM t"},
        {"ORDER BY ALL, then a column", "select a from t order by all, a",
         "Identifier:a@1:8 Identifier:a@1:31", "SELECT a FROM t ORDER BY ALL, a"},
        {"GROUP BY ALL and a call's ALL", "select count(all) from t group by all", "Function@1:8",
         "SELECT count(ALL) FROM t GROUP BY ALL"},
        {"ALL before a parenthesis quantifies", "select a from t where a = all (select 1)",
         "Identifier:a@1:8 QuantifiedComparison@1:23 Identifier:a@1:23 Subquery@1:31 "
         "Literal:1@1:39",
         "SELECT a FROM t WHERE a = ALL (SELECT 1)"},
        {"LEFT after a trailing comma and before UNION is a side", "select a, left union select b",
         "Identifier:a@1:8 Identifier:b@1:29", "SELECT a LEFT UNION SELECT b"},
        {"LEFT before JOIN is a join, LEFT before '(' a call",
         "select left(s, 1) from a left join b on a.x = b.y",
         "Function@1:8 Identifier:s@1:13 Literal:1@1:16 BinaryOperation@1:41 "
         "CompoundIdentifier:a.x@1:41 CompoundIdentifier:b.y@1:47",
         "SELECT left(s, 1) FROM a LEFT JOIN b ON a.x = b.y"},
        // A parenthesis of names with AS after it is a CTE's column list, whatever its first
        // word, not a query written without AS.
        {"CTE columns named FROM and TO",
         "with edges(from, to) as (select 1 as a, 2 as b) select * from edges",
         "Literal:1@1:33 Literal:2@1:41",
         "WITH edges (from, to) AS (SELECT 1 AS a, 2 AS b) SELECT * FROM edges"},
        {"a CTE column named VALUES, and one named SELECT beside WITH",
         "with x(values) as (select 1 as a), y (select, with) as (select 1, 2) select * from x",
         "Literal:1@1:27 Literal:1@1:64 Literal:2@1:67",
         "WITH x (values) AS (SELECT 1 AS a), y (select, with) AS (SELECT 1, 2) SELECT * FROM x"},
        // After UNNEST's WITH OFFSET a word that begins no clause there is the offset's alias.
        {"FINAL names the offset", "select * from unnest(x) with offset final", "Identifier:x@1:22",
         "SELECT * FROM UNNEST(x) WITH OFFSET AS final"},
        {"PREWHERE names the offset where no condition follows",
         "select * from unnest(x) with offset prewhere where true",
         "Identifier:x@1:22 Literal:true@1:52",
         "SELECT * FROM UNNEST(x) WITH OFFSET AS prewhere WHERE true"},
        {"ARRAY without JOIN after it names the offset",
         "select * from unnest(x) with offset array, t", "Identifier:x@1:22",
         "SELECT * FROM UNNEST(x) WITH OFFSET AS array, t"},
    };
    expect_forms(cases, walked_at);

    auto final_table = parse_one_query("select a from t final");
    const auto* table = node_cast<TableRef>(root_select(final_table.query)->from[0].relation);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->final);
    EXPECT_FALSE(table->alias.has_value());

    auto quantified = parse_one_query("select all from t");
    const Select* select = root_select(quantified.query);
    EXPECT_EQ(select->quantifier, SelectQuantifier::All);
    EXPECT_TRUE(select->projection.empty());
}

// What the rules read of the new names: a CTE's alias and position, the table a reserved word
// names, and the alias FINAL gives a derived table, which is no modifier there.
TEST(KeywordNames, TreeFactsTheRulesRead) {
    auto parsed = parse_one_query(
        "with order as (select 1 as id)\nselect o.id from order o, (select 2) final");
    ASSERT_NE(parsed.query, nullptr);
    ASSERT_NE(parsed.query->with, nullptr);
    ASSERT_EQ(parsed.query->with->ctes.size(), 1u);
    const Cte& cte = parsed.query->with->ctes[0];
    EXPECT_EQ(cte.alias.text, "order");
    EXPECT_EQ(cte.alias.position, (Position{1, 6}));

    const Select* select = root_select(parsed.query);
    ASSERT_EQ(select->from.size(), 2u);
    const auto* table = node_cast<TableRef>(select->from[0].relation);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(name_text(table->name), "order");
    EXPECT_FALSE(table->has_args);
    EXPECT_EQ(table->position, (Position{2, 18}));
    ASSERT_TRUE(table->alias.has_value());
    EXPECT_EQ(table->alias->name.text, "o");

    const auto* derived = node_cast<DerivedTable>(select->from[1].relation);
    ASSERT_NE(derived, nullptr);
    ASSERT_TRUE(derived->alias.has_value());
    EXPECT_EQ(derived->alias->name.text, "final");
    EXPECT_EQ(derived->alias->name.position, (Position{2, 38}));
}

// Every reserved word that names a call inside parentheses with a window after them,
// (order()) OVER (...), renders so that it reads back as the same windowed call: inside the
// parentheses, which let the word read as a call where a projection item starts, except for the
// words that are calls there already (LEFT, RIGHT, ASC, DESC).
TEST(KeywordNames, ReservedWordsNameWindowedCallsInParentheses) {
    const std::set<std::string, std::less<>> not_calls = {"case", "false",  "from", "not",
                                                          "null", "select", "true", "with"};
    constexpr Keyword kKeywords[] = {
#define VESK_SQL_KEYWORD(name, spelling, reservation, as_name) Keyword::name,
#include "sql/keywords.def"
#undef VESK_SQL_KEYWORD
    };
    std::size_t called = 0;
    for (const Keyword keyword : kKeywords) {
        if (!is_reserved(keyword)) {
            continue;
        }
        std::string word(keyword_spelling(keyword));
        for (char& c : word) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::string call = "(" + word + "())";
        const std::string sql = "select " + call + " over (partition by a) as x, b + " + call +
                                " over w from t window w as ()";
        auto parsed = parse_sql(sql);
        if (not_calls.contains(word)) {
            EXPECT_FALSE(parsed.has_value()) << word;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << word << ": " << parsed.error().message;
        ++called;
        const std::string written =
            keyword_as_name(keyword) == AsName::Operand && keyword != Keyword::All ? word + "()"
                                                                                   : call;
        const std::string rendered = "SELECT " + written + " OVER (PARTITION BY a) AS x, b + " +
                                     written + " OVER w FROM t WINDOW w AS ()";
        const std::string first = render(*parsed->statements()[0]);
        EXPECT_EQ(first, rendered) << word;
        auto again = parse_sql(first);
        ASSERT_TRUE(again.has_value()) << word << ": " << again.error().message;
        EXPECT_EQ(render(*again->statements()[0]), first) << word;
        for (const auto* statement : {parsed->statements()[0], again->statements()[0]}) {
            const Select* select = root_select(node_cast<Query>(statement));
            ASSERT_EQ(select->projection.size(), 2u) << word;
            const auto* windowed = node_cast<Function>(select->projection[0].expr);
            ASSERT_NE(windowed, nullptr) << word;
            EXPECT_EQ(name_text(windowed->name), word);
            EXPECT_NE(windowed->over, nullptr) << word;
            const auto* sum = node_cast<BinaryOperation>(select->projection[1].expr);
            ASSERT_NE(sum, nullptr) << word;
            const auto* named = node_cast<Function>(sum->right);
            ASSERT_NE(named, nullptr) << word;
            EXPECT_TRUE(named->over_window.has_value()) << word;
        }
    }
    EXPECT_EQ(called, 51u);
}

TEST(KeywordNames, RefusedWhereTheKeywordCouldStillBeginItsClause) {
    const FailCase cases[] = {
        {"a reserved table name that no CTE gives", "select * from order",
         "expected a table name or '(', found 'order' at line 1, column 15"},
        {"a CTE name does not reach the next statement",
         "with order as (select 1) select 1; select * from order",
         "expected a table name or '(', found 'order' at line 1, column 50"},
        {"LEFT before JOIN is never a column",
         "select * from a join b on a.x = left join c on true",
         "expected an expression, found 'left' at line 1, column 33"},
        {"ALL before a join kind is never a column",
         "select * from a join b on a.x = all inner join c on true",
         "expected an expression, found 'all' at line 1, column 33"},
        {"ALL before a trailing comma stays the quantifier", "select all, from t",
         "expected an expression, found ',' at line 1, column 11"},
        {"DESC is no bare alias", "select a desc from t",
         "expected end of statement, found 'desc' at line 1, column 10"},
        {"FINAL after the alias of a derived table", "select * from (select 1) as f final",
         "expected end of statement, found 'final' at line 1, column 31"},
        {"a CTE named by a word that begins an expression", "with null as (select 1) select 1",
         "ClickHouse WITH <expression> AS <name> is not supported at line 1, column 6"},
        {"a reserved word with no definition after it", "with order select 1",
         "expected a CTE name, found 'order' at line 1, column 6"},
    };
    expect_failures(cases);
}

}  // namespace
}  // namespace vesk::sql
