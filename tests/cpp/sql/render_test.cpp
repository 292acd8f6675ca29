#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

using testing::parse_one_query;

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

// render(parse(input)) of the one statement, and the fixed point: rendering the parse of the
// rendering gives the same text.
std::string round_trip(std::string_view input) {
    auto parsed = parse_sql(input);
    if (!parsed) {
        return "error: " + parsed.error().message;
    }
    if (parsed->statements().size() != 1) {
        return "error: statements " + std::to_string(parsed->statements().size());
    }
    const std::string first = render(*parsed->statements()[0]);
    auto again = parse_sql(first);
    if (!again) {
        return "error on reparse: " + again.error().message + " in " + first;
    }
    const std::string second = render(*again->statements()[0]);
    if (second != first) {
        return "not a fixed point: " + first + " | " + second;
    }
    return first;
}

void expect_round_trips(std::span<const Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(round_trip(c.input), c.expected) << c.name;
    }
}

TEST(Render, NamesAndLiterals) {
    const Case cases[] = {
        {"qualified names", "select a.b.c, \"My\"\"Col\", `x``y` from s.\"T\"",
         "SELECT a.b.c, \"My\"\"Col\", `x``y` FROM s.\"T\""},
        {"every literal kind as written",
         "select 1, 01, .5, 5., 1e3, 'It''s', E'a\\'b', U&'u', N'n', X'0f', b'01', r'\\d', "
         "$$x$$, $t$y$t$, true, NULL, ?, $1, :name",
         "SELECT 1, 01, .5, 5., 1e3, 'It''s', E'a\\'b', U&'u', N'n', X'0f', b'01', r'\\d', "
         "$$x$$, $t$y$t$, true, NULL, ?, $1, :name"},
        {"backslash-escaped literals stay as written", "select 'It\\'s'", "SELECT 'It\\'s'"},
        {"escaped quotes before a comment opener in a statement kept as tokens",
         "set'\\'--'e\n'\\''", "set '''--' e ''''"},
        // Read alone without escapes, the first two renderings would end the first literal
        // elsewhere and pair the quotes after it otherwise, up to a "#" that starts a comment.
        {"escaped quotes in a literal opening with a doubled quote and closing with three, kept "
         "as tokens",
         "set x = '''a\\'''''' # it's!\n, y = 'b #'''", "set x = '''a''''''', y = 'b #'''"},
        {"the same literal before quotes that pair up on a later line",
         R"(set'''\\\\\\\\\''''''''''''''''#''''''''''''')"
         "\xc3\n"
         R"('''''''''''''''''#''''')",
         R"(set '''\\\\\\\\''''''''''''''''' '''''''''''''''''#''''')"},
        {"escaped quotes in a literal that may be a triple-quoted string, kept as tokens",
         "set x = '''a\\'''' # it's!\n, y = 'b #'''", "set x = '''a''''', y = 'b #'''"},
        {"the same literal where its rendering is read with escapes again",
         "set x = '''a\\'''''' # isn't it!\n, y = 'b'", "set x = '''a\\'''''', y = 'b'"},
        {"a field led by digits after what ends no operand stays apart from its dot",
         "select [ 1ap],  '-'.  1x, n'x'. 1x, {'a': 1}. 3x, $1. 1x, (a). 1x, \"b\". 1x, -1 . 0c, "
         ":A.080000",
         "SELECT [1ap], '-'. 1x, n'x'. 1x, {'a': 1}. 3x, $1 . 1x, (a).1x, \"b\".1x, -1 . 0c, "
         ":A.080000"},
        {"typed strings and intervals",
         "select date '2024-01-01', interval '90' day, interval 1 year to month",
         "SELECT DATE '2024-01-01', INTERVAL '90' DAY, INTERVAL 1 YEAR TO MONTH"},
        {"keywords become upper-case, names do not", "select Sum(x) as Total from Orders",
         "SELECT Sum(x) AS Total FROM Orders"},
    };
    expect_round_trips(cases);
}

TEST(Render, OperatorsAndSpacing) {
    const Case cases[] = {
        {"unary minus over a negative number", "select - -5, -(5), - - -x",
         "SELECT - -5, -(5), - - -x"},
        {"binary minus before a negative", "select a - -5, a--5\n", "SELECT a - -5, a"},
        {"NOT and other unary operators", "select not a, ~b, +c", "SELECT NOT a, ~b, +c"},
        {"comparison spellings", "select a != b, a == b, a <=> b", "SELECT a <> b, a = b, a <=> b"},
        {"parentheses, dots, casts and subscripts",
         "select ( a + b ) * c, t . x, x :: int, a [ 1 ], a[1:2], ARRAY [ 1,2 ], [ 3 ]",
         "SELECT (a + b) * c, t.x, x::int, a[1], a[1:2], ARRAY[1, 2], [3]"},
        {"types keep their spelling",
         "select cast(a as decimal(10,2)), b::array<struct<x int,y array<string>>>, c::int[], "
         "d::timestamp with time zone",
         "SELECT CAST(a AS decimal(10, 2)), b::array<struct<x int, y array<string> > >, c::int[], "
         "d::timestamp with time zone"},
        {"predicates",
         "select a is not null, b not between 1 and 2, c not in (1,2), d like 'x' escape '\\', e "
         "similar to 'y', f is distinct from g",
         "SELECT a IS NOT NULL, b NOT BETWEEN 1 AND 2, c NOT IN (1, 2), d LIKE 'x' ESCAPE '\\', "
         "e SIMILAR TO 'y', f IS DISTINCT FROM g"},
        {"quantified comparisons", "select a = any(select 1), b like any ('x', 'y')",
         "SELECT a = ANY (SELECT 1), b LIKE ANY ('x', 'y')"},
        {"semi-structured and JSON access", "select v : a . b [ 0 ] :: string, j->'a'->>'b'",
         "SELECT v:a.b[0]::string, j -> 'a' ->> 'b'"},
        {"number before a field access", "select (1).x", "SELECT (1).x"},
    };
    expect_round_trips(cases);
}

TEST(Render, SpellingsThatMustNotRunTogether) {
    const Case cases[] = {
        {"operators before placeholders", "select -?, - :p, ?::int", "SELECT - ?, - :p, ? ::int"},
        {"a number before a dot", "select 1 .x, 1 .*", "SELECT 1 .x, 1 .*"},
        {"casts inside type parameters", "select x::varchar(a::int)",
         "SELECT x::varchar(a :: int)"},
        {"fields of calls without parentheses", "select current_date.x", "SELECT current_date.x"},
        {"slices and paths", "select a[-x:y], a[f(v:k)], a[:n]",
         "SELECT a[-x:y], a[f(v:k)], a[:n]"},
        {"unary chains", "select ~~x, + +5, -+5", "SELECT ~ ~x, + +5, - +5"},
        {"names that start like an operator", "select cast(a as t(< @x)), cast(b as struct< @ >)",
         "SELECT CAST(a AS t(< @x)), CAST(b AS struct< @ >)"},
        {"statements kept as tokens", "grant select on a.b to r; ", "grant select on a.b to r"},
    };
    expect_round_trips(cases);
}

TEST(Render, CallsAreNameParenArguments) {
    const Case cases[] = {
        {"dependency calls exactly so", "select * from __ref( 'orders' ), __source('raw','orders')",
         "SELECT * FROM __ref('orders'), __source('raw', 'orders')"},
        {"named arguments", "select * from f(a=>1, b:=2)", "SELECT * FROM f(a => 1, b := 2)"},
        {"aggregates", "select count(*), count(distinct x), count(t.*), s.f(1)",
         "SELECT count(*), count(DISTINCT x), count(t.*), s.f(1)"},
        {"clauses inside and after calls",
         "select array_agg(x ignore nulls order by y desc), lag(x) respect nulls over w, "
         "percentile_cont(.5) within group (order by x), sum(x) filter (where y > 0) over "
         "(partition by a order by b rows between 1 preceding and current row exclude ties)",
         "SELECT array_agg(x IGNORE NULLS ORDER BY y DESC), lag(x) RESPECT NULLS OVER w, "
         "percentile_cont(.5) WITHIN GROUP (ORDER BY x), sum(x) FILTER (WHERE y > 0) OVER "
         "(PARTITION BY a ORDER BY b ROWS BETWEEN 1 PRECEDING AND CURRENT ROW EXCLUDE TIES)"},
        {"special call forms",
         "select cast(a as int), try_cast(b as int), extract(year from d), substring(s from 1 for "
         "2), "
         "trim(both 'x' from s), position('a' in s), current_date, exists(select 1), array(select "
         "1), row(1, 2)",
         "SELECT CAST(a AS int), TRY_CAST(b AS int), EXTRACT(YEAR FROM d), SUBSTRING(s FROM 1 FOR "
         "2), "
         "TRIM(BOTH 'x' FROM s), POSITION('a' IN s), current_date, EXISTS (SELECT 1), ARRAY(SELECT "
         "1), ROW(1, 2)"},
        {"functions named like keywords",
         "select left(a, 1), right(a, 1), replace(a, 'b', 'c'), if(a, 1, 2)",
         "SELECT left(a, 1), right(a, 1), replace(a, 'b', 'c'), if(a, 1, 2)"},
        {"LIMIT inside a call and reserved words as function names",
         "select array_agg(x order by y limit 1)[offset(0)]",
         "SELECT array_agg(x ORDER BY y LIMIT 1)[offset(0)]"},
    };
    expect_round_trips(cases);
}

TEST(Render, QueryConstructs) {
    const Case cases[] = {
        {"WITH, ORDER BY and LIMIT",
         "with recursive a(x) as materialized (select 1), b as not materialized (select 2) "
         "select * from a order by x desc nulls first limit 10 offset 5 rows",
         "WITH RECURSIVE a (x) AS MATERIALIZED (SELECT 1), b AS NOT MATERIALIZED (SELECT 2) "
         "SELECT * FROM a ORDER BY x DESC NULLS FIRST LIMIT 10 OFFSET 5 ROWS"},
        {"LIMIT forms", "select a from t limit 5, 10", "SELECT a FROM t LIMIT 5, 10"},
        {"FETCH and locks",
         "select a from t offset 1 row fetch next 2 rows with ties for update of t, u nowait",
         "SELECT a FROM t OFFSET 1 ROW FETCH NEXT 2 ROWS WITH TIES FOR UPDATE OF t, u NOWAIT"},
        {"set operations",
         "(select 1) union all by name select 2 intersect select 3 except distinct select 4 minus "
         "select 5",
         "(SELECT 1) UNION ALL BY NAME SELECT 2 INTERSECT SELECT 3 EXCEPT DISTINCT SELECT 4 MINUS "
         "SELECT 5"},
        {"VALUES and TABLE", "values (1, 'a'), row(2, 'b')", "VALUES (1, 'a'), ROW(2, 'b')"},
        {"TABLE body", "table s.orders", "TABLE s.orders"},
        {"SELECT clauses",
         "select distinct on (a) a, b c, t.*, * exclude x replace (1 as y) rename z as w from t "
         "where a > 1 group by a, rollup(b), grouping sets ((a, b), ()) with rollup having "
         "count(*) > 1 "
         "qualify rank() over w = 1 window w as (order by a)",
         "SELECT DISTINCT ON (a) a, b AS c, t.*, * EXCLUDE (x) REPLACE (1 AS y) RENAME (z AS w) "
         "FROM t WHERE a > 1 GROUP BY a, rollup(b), GROUPING SETS ((a, b), ()) WITH ROLLUP "
         "HAVING count(*) > 1 WINDOW w AS (ORDER BY a) QUALIFY rank() OVER w = 1"},
        {"GROUP BY ALL, TOP and INTO",
         "select top 5 percent with ties a into x from t group by all",
         "SELECT TOP 5 PERCENT WITH TIES a INTO x FROM t GROUP BY ALL"},
        {"trailing comma and empty projection", "select a, from t", "SELECT a FROM t"},
        {"joins",
         "select * from a join b on a.x = b.x left outer join c using (x) full join d on true "
         "cross join e natural left join f cross apply g(a.x) asof join h match_condition (a.t >= "
         "h.t) on a.id = h.id "
         "straight_join i on 1 = 1 left anti join j on 1 = 1 join k",
         "SELECT * FROM a JOIN b ON a.x = b.x LEFT OUTER JOIN c USING (x) FULL OUTER JOIN d ON "
         "true "
         "CROSS JOIN e NATURAL LEFT JOIN f CROSS APPLY g(a.x) ASOF JOIN h MATCH_CONDITION (a.t >= "
         "h.t) "
         "ON a.id = h.id STRAIGHT_JOIN i ON 1 = 1 LEFT ANTI JOIN j ON 1 = 1 JOIN k"},
        {"relations",
         "select * from lateral (select 1) d(x), (a join b) as j, table(f(1)) t, unnest(arr) with "
         "ordinality as u(v, n), "
         "unnest(a2) x with offset as o, lateral flatten(input => y) f, g(1) with ordinality g2 "
         "tablesample (10)",
         "SELECT * FROM LATERAL (SELECT 1) AS d (x), (a JOIN b) AS j, TABLE(f(1)) AS t, "
         "UNNEST(arr) "
         "WITH ORDINALITY AS u (v, n), UNNEST(a2) AS x WITH OFFSET AS o, LATERAL flatten(input => "
         "y) AS f, "
         "g(1) WITH ORDINALITY AS g2"},
        {"pivot and unpivot",
         "select * from t pivot (sum(a) as s for k in ('x' as x, 'y')) p (k, x, y), u unpivot "
         "exclude nulls (v for n in (a, b as bb))",
         "SELECT * FROM t PIVOT (sum(a) AS s FOR k IN ('x' AS x, 'y')) AS p (k, x, y), u UNPIVOT "
         "EXCLUDE NULLS (v FOR n IN (a, b AS bb))"},
        {"data change after WITH keeps its tokens as written",
         "with x as (select 1) insert into t (a) select * from x",
         "WITH x AS (SELECT 1) insert into t (a) select * from x"},
        {"other statements keep their tokens", "create table t (a int, b varchar(10)); -- c",
         "create table t (a int, b varchar (10))"},
        {"comments are never rendered", "select /* x */ a -- y\nfrom t", "SELECT a FROM t"},
    };
    expect_round_trips(cases);
}

// Words that are names elsewhere must not be rendered where they read back as a bare alias.
TEST(Render, ClauseWordsNeverLandWhereTheyReadAsAnAlias) {
    const Case cases[] = {
        {"ANY after the kind of a join following an unaliased relation",
         "select * from t left any join u on t.a = u.a inner any join v using (a) right any join "
         "w on true full any join x on true",
         "SELECT * FROM t LEFT ANY JOIN u ON t.a = u.a INNER ANY JOIN v USING (a) RIGHT ANY JOIN "
         "w ON true FULL ANY JOIN x ON true"},
        {"ANY written first stays first where no relation can take it",
         "select * from t as a global any left join u on true any left outer join v on true",
         "SELECT * FROM t AS a GLOBAL LEFT ANY JOIN u ON true ANY LEFT OUTER JOIN v ON true"},
        {"reserved strictness words stay before the kind",
         "select * from t all inner join u on true semi left join v on true",
         "SELECT * FROM t ALL INNER JOIN u ON true SEMI LEFT JOIN v ON true"},
        {"CONNECT BY after WHERE when a FROM-first projection ends without an alias",
         "from t select a where b > 0 start with c is null connect by prior d = e",
         "FROM t SELECT a WHERE b > 0 START WITH c IS NULL CONNECT BY PRIOR d = e"},
        {"CONNECT BY after WHERE when a projection without FROM ends without an alias",
         "select a where b connect by prior c = d", "SELECT a WHERE b CONNECT BY PRIOR c = d"},
        {"CONNECT BY stays before WHERE where FROM ends the projection",
         "select a from t where b connect by prior c = d",
         "SELECT a FROM t CONNECT BY PRIOR c = d WHERE b"},
        {"a bare UNNEST offset alias leaves ARRAY JOIN and START WITH alone",
         "select * from unnest(x) with offset array join y start with a connect by b",
         "SELECT * FROM UNNEST(x) WITH OFFSET ARRAY JOIN y START WITH a CONNECT BY b"},
        {"SAMPLE before a keyword and a parenthesis is an alias, not a sampling method",
         "select * from t join u sample on (a, b) = (c, d) join v sample prewhere (a) = 1",
         "SELECT * FROM t JOIN u AS sample ON (a, b) = (c, d) JOIN v AS sample PREWHERE (a) = 1"},
        {"CONNECT BY after WHERE after SELECT ALL with no item",
         "from t select all where x = 1 connect by prior a = b",
         "FROM t SELECT ALL WHERE x = 1 CONNECT BY PRIOR a = b"},
        {"START WITH after WHERE after SELECT DISTINCT with no item",
         "select distinct where x = 1 start with a = 1 connect by prior a = b",
         "SELECT DISTINCT WHERE x = 1 START WITH a = 1 CONNECT BY PRIOR a = b"},
        {"CONNECT BY after WHERE after DISTINCT ON with no item",
         "from t select distinct on (a) where x connect by prior a = b",
         "FROM t SELECT DISTINCT ON (a) WHERE x CONNECT BY PRIOR a = b"},
        {"CONNECT BY after WHERE after TOP with no item",
         "select top 5 where x connect by prior a = b",
         "SELECT TOP 5 WHERE x CONNECT BY PRIOR a = b"},
        {"CONNECT BY stays before WHERE after an aliased FROM-first projection",
         "from t select a as x where b connect by prior c = d",
         "FROM t SELECT a AS x CONNECT BY PRIOR c = d WHERE b"},
    };
    expect_round_trips(cases);
}

TEST(Render, CteQueryRendersWholeWithoutAliasOrParentheses) {
    auto parsed = parse_one_query(
        "with orders as (with x as (select 1) select id, name from __ref('orders') order by id "
        "limit 5) select * from orders");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    EXPECT_EQ(render(*parsed.query->with->ctes[0].query),
              "WITH x AS (SELECT 1) SELECT id, name FROM __ref('orders') ORDER BY id LIMIT 5");
    const auto* select = testing::root_select(parsed.query);
    const auto* from = node_cast<TableRef>(select->from[0].relation);
    EXPECT_EQ(render_name(from->name), "orders");
    const auto* ref = node_cast<TableRef>(
        testing::root_select(parsed.query->with->ctes[0].query)->from[0].relation);
    EXPECT_EQ(render(*ref), "__ref('orders')");
    EXPECT_EQ(render_name(ref->name), "__ref");
}

TEST(Render, OperatorTexts) {
    EXPECT_EQ(operator_text(UnaryOperator::Minus), "-");
    EXPECT_EQ(operator_text(UnaryOperator::Not), "NOT");
    EXPECT_EQ(operator_text(BinaryOperator::NotEqual), "<>");
    EXPECT_EQ(operator_text(BinaryOperator::And), "AND");
    EXPECT_EQ(render_ident(Ident{"a\"b", QuoteStyle::Double, {}}), "\"a\"\"b\"");
}

}  // namespace
}  // namespace vesk::sql
