// Which queries of a model are looked at, and the facts of their SELECTs: join verdicts,
// comparisons in clause order, FROM counts and wildcard positions.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "query_facts_support.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::Case;
using testing::parse_one_query;
using testing::text_of;

// The expected strings fix the order in which all_queries collects queries. The model query comes
// first, then each CTE query, with that CTE's own CTE queries directly after it, then
// parenthesized set-operation branches from left to right at any depth. For "((SELECT 1) UNION
// (SELECT 2)) EXCEPT SELECT 3 INTERSECT (SELECT 4)" that gives the whole query, the parenthesized
// UNION, SELECT 1, SELECT 2 and SELECT 4, and the bare SELECT 3 is skipped.
TEST(AllQueries, DepthFirstThroughWithAndParenthesizedBranches) {
    // Expectations are rendered text rather than the input text, so the derived table "(SELECT 2)
    // d" is expected back as "(SELECT 2) AS d".
    const Case cases[] = {
        {"the model query, then each CTE query",
         "WITH a AS (SELECT 1), b AS (SELECT 2) SELECT * FROM b",
         "WITH a AS (SELECT 1), b AS (SELECT 2) SELECT * FROM b | SELECT 1 | SELECT 2"},
        {"a CTE's own CTEs right after it",
         "WITH a AS (WITH i AS (SELECT 1) SELECT 2), b AS (SELECT 3) SELECT 4",
         "WITH a AS (WITH i AS (SELECT 1) SELECT 2), b AS (SELECT 3) SELECT 4 | WITH i AS (SELECT "
         "1) SELECT 2 | SELECT 1 | SELECT 3"},
        {"plain branches of a set operation are not queries", "SELECT 1 UNION ALL SELECT 2",
         "SELECT 1 UNION ALL SELECT 2"},
        {"parenthesized branches at any depth, left first",
         "((SELECT 1) UNION (SELECT 2)) EXCEPT SELECT 3 INTERSECT (SELECT 4)",
         "((SELECT 1) UNION (SELECT 2)) EXCEPT SELECT 3 INTERSECT (SELECT 4) | (SELECT 1) UNION "
         "(SELECT 2) | SELECT 1 | SELECT 2 | SELECT 4"},
        {"subqueries and derived tables are not collected",
         "SELECT (SELECT 1) FROM (SELECT 2) d WHERE EXISTS (SELECT 3) AND x IN (SELECT 4)",
         "SELECT (SELECT 1) FROM (SELECT 2) AS d WHERE EXISTS (SELECT 3) AND x IN (SELECT 4)"},
        {"a parenthesized model query", "(SELECT 1)", "(SELECT 1) | SELECT 1"},
    };
    for (const Case& row : cases) {
        auto parsed = parse_one_query(row.sql);
        // ASSERT_NE ends the whole test on the first row that fails to parse, and the message
        // names that row and gives the parser's error.
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        std::vector<std::string> rendered;
        // Each collected query is rendered back to SQL, so both which queries were collected and
        // their order show up in one comparable string.
        for (const sql::Query* query : all_queries(*parsed.query)) {
            rendered.push_back(sql::render(*query));
        }
        EXPECT_EQ(testing::joined(rendered, " | "), row.expected) << row.name;
    }
}

// root_select is non-null only when the body is a plain SELECT; a leading WITH or a trailing ORDER
// BY still counts, while a parenthesized body, a set operation, VALUES or TABLE gives null.
TEST(RootSelect, OnlyAPlainSelectBody) {
    const std::pair<std::string_view, bool> cases[] = {
        {"SELECT 1", true},    {"WITH a AS (SELECT 1) SELECT * FROM a ORDER BY 1", true},
        {"(SELECT 1)", false}, {"SELECT 1 UNION SELECT 2", false},
        {"VALUES (1)", false}, {"TABLE t", false},
    };
    for (const auto& [sql, is_select] : cases) {
        auto parsed = parse_one_query(sql);
        ASSERT_NE(parsed.query, nullptr) << sql << ": " << parsed.error;
        EXPECT_EQ(root_select(*parsed.query) != nullptr, is_select) << sql;
    }
}

// Each SELECT as "@position from=N joins[...] at[comparison positions]", joined by " | ".
std::string describe_selects(std::string_view sql) {
    // A parse failure is returned as text instead of asserting, so it shows up as a mismatch that
    // carries the parser's message.
    auto parsed = parse_one_query(sql);
    if (parsed.query == nullptr) {
        return "error: " + parsed.error;
    }
    std::string out;
    // A query whose body is a set operation of plain SELECTs yields no facts, so out stays empty
    // and the expected text is "".
    for (const SelectFacts& facts : select_facts(*parsed.query)) {
        std::vector<std::string> joins;
        for (JoinFact join : facts.join_facts) {
            joins.push_back(text_of(join));
        }
        std::vector<Position> comparisons;
        for (const ComparisonFact& comparison : facts.comparisons) {
            // Positions are 1-based line:column of where the comparison starts: in "SELECT * FROM
            // a JOIN b ON 1 = 0" the "1" is at column 27, giving 1:27.
            comparisons.push_back(*comparison.position);
        }
        // The separator goes only between entries, so a query with a single SELECT has no leading
        // " | ".
        out += out.empty() ? "" : " | ";
        // facts.position is where the SELECT keyword begins, so the parenthesized branch "(SELECT
        // a FROM x)" is reported at @1:2.
        out += "@" + text_of(*facts.position) + " from=" + std::to_string(facts.from_count) +
               " joins[" + testing::joined(joins) + "] at[" + testing::joined(comparisons) + "]";
    }
    return out;
}

// from counts the comma-separated FROM entries, and the joins chained onto each entry get one
// verdict each, in order. A JOIN with no constraint is Unconstrained and CROSS JOIN is Cross.
// USING, NATURAL, both APPLY forms and an ON that is not always true are Acceptable, while ON
// TRUE, ON 1 = 1 or an OR containing 1 = 1 are AlwaysTrue. ON TRUE records no comparison, whereas
// ON (1 = 1) records one at 1:28, inside the parenthesis.
TEST(SelectFacts, JoinVerdicts) {
    // The last two rows show that an ASOF MATCH_CONDITION and the joins inside a parenthesized
    // nested join add neither verdicts nor comparisons; only the outer ON, at 1:56 or 1:45, is
    // listed.
    const Case cases[] = {
        {"comma-separated entries", "SELECT * FROM a, b", "@1:1 from=2 joins[] at[]"},
        {"no constraint", "SELECT * FROM a JOIN b", "@1:1 from=1 joins[Unconstrained] at[]"},
        {"CROSS JOIN", "SELECT * FROM a CROSS JOIN b", "@1:1 from=1 joins[Cross] at[]"},
        {"USING", "SELECT * FROM a JOIN b USING (id)", "@1:1 from=1 joins[Acceptable] at[]"},
        {"NATURAL", "SELECT * FROM a NATURAL JOIN b", "@1:1 from=1 joins[Acceptable] at[]"},
        {"CROSS APPLY", "SELECT * FROM a CROSS APPLY f(a.x)", "@1:1 from=1 joins[Acceptable] at[]"},
        {"OUTER APPLY", "SELECT * FROM a OUTER APPLY f(a.x) g",
         "@1:1 from=1 joins[Acceptable] at[]"},
        {"ON 1 = 1", "SELECT * FROM a JOIN b ON (1 = 1)", "@1:1 from=1 joins[AlwaysTrue] at[1:28]"},
        {"ON TRUE", "SELECT * FROM a LEFT JOIN b ON TRUE", "@1:1 from=1 joins[AlwaysTrue] at[]"},
        {"ON x = y OR 1 = 1", "SELECT * FROM a JOIN b ON x = y OR 1 = 1",
         "@1:1 from=1 joins[AlwaysTrue] at[1:27 1:36]"},
        {"ON 1 = 0", "SELECT * FROM a JOIN b ON 1 = 0", "@1:1 from=1 joins[Acceptable] at[1:27]"},
        {"ON a.id = b.id", "SELECT * FROM a JOIN b ON a.id = b.id",
         "@1:1 from=1 joins[Acceptable] at[1:27]"},
        {"ASOF: MATCH_CONDITION is neither judged nor walked",
         "SELECT * FROM a ASOF JOIN b MATCH_CONDITION (1 = 1) ON a.id = b.id",
         "@1:1 from=1 joins[Acceptable] at[1:56]"},
        {"entries in order, joins of each in order",
         "SELECT * FROM a JOIN b ON 1 = 1 CROSS JOIN c, d JOIN e",
         "@1:1 from=2 joins[AlwaysTrue Cross Unconstrained] at[1:27]"},
        {"a nested join's joins are not this SELECT's",
         "SELECT * FROM (a JOIN b ON 1 = 1) JOIN c ON c.x = a.x",
         "@1:1 from=1 joins[Acceptable] at[1:45]"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(describe_selects(row.sql), row.expected) << row.name;
    }
}

// Comparisons are listed by clause: ON first (1:71), then CASE conditions in the select list
// (1:18), then WHERE (2:7), HAVING (2:35) and QUALIFY (2:49). The bare item "b = 2", GROUP BY and
// ORDER BY add none. PREWHERE comes before WHERE, and an IN subquery's comparison belongs to the
// outer SELECT, while a derived table's comparison appears nowhere.
TEST(SelectFacts, ComparisonsInClauseOrderPerCollectedSelect) {
    // In the CTE row the model SELECT @1:65 is listed before the CTE SELECTs @1:12 and @1:48,
    // which follows the order of all_queries.
    const Case cases[] = {
        {"ON, CASE conditions, WHERE, HAVING, QUALIFY",
         "SELECT CASE WHEN a = 1 THEN 'x' END AS f, b = 2 AS g FROM t JOIN u ON t.id = u.id\n"
         "WHERE c > 3 GROUP BY z = 9 HAVING d < 4 QUALIFY e <> 5 ORDER BY y = 8",
         "@1:1 from=1 joins[Acceptable] at[1:71 1:18 2:7 2:35 2:49]"},
        {"PREWHERE is a filter, read before WHERE", "SELECT a FROM t PREWHERE b = 1 WHERE c > 2",
         "@1:1 from=1 joins[] at[1:26 1:38]"},
        {"wildcards and their REPLACE expressions are skipped",
         "SELECT f(CASE WHEN a = 1 THEN 1 END).*, * REPLACE (CASE WHEN b = 2 THEN 1 END AS c) "
         "FROM t",
         "@1:1 from=1 joins[] at[]"},
        {"an IN subquery counts for the outer SELECT, a derived table nowhere",
         "SELECT * FROM (SELECT * FROM t WHERE y = 2) d WHERE x IN (SELECT z FROM u WHERE z = 1)",
         "@1:1 from=1 joins[] at[1:81]"},
        {"one per collected SELECT, in collection order",
         "WITH a AS (SELECT * FROM x WHERE p = 1), b AS (SELECT * FROM a) SELECT * FROM b",
         "@1:65 from=1 joins[] at[] | @1:12 from=1 joins[] at[1:34] | @1:48 from=1 joins[] at[]"},
        {"a set operation of plain SELECTs has no SELECT facts",
         "SELECT a FROM x UNION ALL SELECT a FROM y", ""},
        {"parenthesized branches do", "(SELECT a FROM x) UNION ALL (SELECT a FROM y)",
         "@1:2 from=1 joins[] at[] | @1:30 from=1 joins[] at[]"},
        {"no FROM", "SELECT 1", "@1:1 from=0 joins[] at[]"},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(describe_selects(row.sql), row.expected) << row.name;
    }
}

// Source imports are those of the top-level WITH, for the SELECTs of every CTE too; one set
// in a nested WITH does not count.
TEST(SelectFacts, ComparisonsCarryTheirSelectsSourceSide) {
    // Going by the expected text, the model query's ON comparison at 4:29 names src but is not
    // single-source, c's WHERE at 2:31 names src and is single-source, and n's WHERE at 3:76 names
    // no relation, since its __source sits in a nested WITH.
    auto parsed = parse_one_query(
        "WITH src AS (SELECT * FROM __source('raw', 'o')),\n"
        "c AS (SELECT * FROM src WHERE s = 'x'),\n"
        "n AS (WITH s2 AS (SELECT * FROM __source('r', 't')) SELECT * FROM s2 WHERE a = 1)\n"
        "SELECT * FROM src JOIN c ON src.id = c.id");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<std::string> sides;
    for (const SelectFacts& facts : select_facts(*parsed.query)) {
        for (const ComparisonFact& comparison : facts.comparisons) {
            // Each comparison is written as its position, then its source relations in brackets,
            // then "single" when single_source() holds.
            sides.push_back(text_of(*comparison.position) + "[" +
                            testing::joined(comparison.source_relations()) + "]" +
                            (comparison.single_source() ? "single" : ""));
        }
    }
    EXPECT_EQ(testing::joined(sides), "4:29[src] 2:31[src]single 3:76[]");
}

// stars_in_select gives the position of the star itself: in "SELECT f(x).*" that star is at column
// 13. A star inside a call argument such as COUNT(*) is not an item, and options such as EXCLUDE
// do not move the reported star (2:7).
TEST(StarsInSelect, TheStarOfEachWildcardItem) {
    const Case cases[] = {
        {"a star and a qualified star", "SELECT *, t.* FROM t", "1:8 1:13"},
        {"a star inside a call is no item", "SELECT COUNT(*), COUNT(t.*) FROM t", ""},
        {"an expression followed by .*", "SELECT f(x).* FROM t", "1:13"},
        {"with options", "SELECT a,\n  s.t.* EXCLUDE (b) FROM t", "2:7"},
    };
    for (const Case& row : cases) {
        auto parsed = parse_one_query(row.sql);
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        // Every row here is a plain SELECT, which RootSelect shows is the case where root_select
        // returns non-null.
        EXPECT_EQ(testing::joined(stars_in_select(*root_select(*parsed.query))), row.expected)
            << row.name;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
