// Clause- and FROM-level forms of the warehouse dialects: ClickHouse's ARRAY JOIN, FINAL,
// PREWHERE, SETTINGS, WITH FILL, LIMIT ... BY, GLOBAL and join strictness; nested join
// constraints and parenthesized join lists; SORT BY, DISTRIBUTE BY and CLUSTER BY; time travel;
// START WITH ... CONNECT BY; MATCH_RECOGNIZE; FROM written first and ORDER BY ALL. Each is read
// into the generic tree; where a text could also be read the old way, the old reading stays.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sql/main.hpp"
#include "support/small_stack.hpp"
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
using testing::walked;

// Declared ahead because describe_relation and describe_entry call each other. A NestedJoin
// relation describes each of its entries, and each entry describes its own relation, so nesting of
// any depth is printed by this mutual recursion.
std::string describe_relation(const Node* relation);

// The joins of one FROM entry after its relation: " | [GLOBAL] [strictness] KIND relation [ON]".
std::string describe_entry(const FromEntry& entry) {
    // Indexed by the integer value of JoinStrictness, so this array must list the strictness words
    // in the enum's order. Each word carries a trailing space so it runs straight into the
    // operator text, as in "GLOBAL ANY opN".
    static constexpr std::string_view kStrictness[] = {"", "ALL ", "ANY ", "SEMI ", "ANTI "};
    // Indexed by the integer value of JoinConstraint, so its order must match that enum. Each word
    // has a leading space because it follows the joined relation, as in "table:b ON" or "table:u
    // USING".
    static constexpr std::string_view kConstraints[] = {"", " ON", " USING", " NATURAL"};
    // The entry's first relation comes first, then each join in source order, each after " | ".
    std::string out = describe_relation(entry.relation);
    for (const Join& join : entry.joins) {
        out += " | ";
        // GLOBAL is printed before the strictness whatever order the source used, so "a x GLOBAL
        // ANY LEFT JOIN b" reads "table:a AS x | GLOBAL ANY opN table:b ON".
        out += join.global ? "GLOBAL " : "";
        out += kStrictness[static_cast<int>(join.strictness)];
        // The operator is printed as its integer code, "opN", not as a keyword. The FROM test
        // builds its expected strings with the same format from JoinOperator values, so no case
        // depends on the numbers the enum happens to assign.
        out += "op" + std::to_string(static_cast<int>(join.op)) + " " +
               describe_relation(join.relation) +
               std::string(kConstraints[static_cast<int>(join.constraint)]);
    }
    return out;
}

// A relation as "table:name[ AS alias][ FINAL]", "arrays:N", "nested(entry; entry)" or its kind.
std::string describe_relation(const Node* relation) {
    // A named table prints as "table:" plus its name, then its alias with any column list, then
    // FINAL. For example "c at (x, y)" gives "table:c AS at(x, y)", and "b AS x FINAL" gives
    // "table:b AS x FINAL".
    if (const auto* table = node_cast<TableRef>(relation)) {
        std::string out = "table:" + name_text(table->name);
        if (table->alias) {
            out += " AS " + std::string(table->alias->name.text);
            for (std::size_t i = 0; i < table->alias->columns.size(); ++i) {
                // The first column opens the list with "(" and each later one is prefixed with ",
                // ". For columns x, y this yields "(x" then "(x, y", and the ")" after the loop
                // closes it. An empty list adds nothing, so no "()" appears.
                out += (i == 0 ? "(" : ", ") + std::string(table->alias->columns[i].text);
            }
            out += table->alias->columns.empty() ? "" : ")";
        }
        return out + (table->final ? " FINAL" : "");
    }
    // The arrays of an ARRAY JOIN form one relation, shown only by their count. "ARRAY JOIN db.arr
    // AS a, b" gives "arrays:2", which shows they were not read as tables.
    if (const auto* arrays = node_cast<JoinedArrays>(relation)) {
        return "arrays:" + std::to_string(arrays->arrays.size());
    }
    // A parenthesized join list opens with "(" and a group formed by nested constraints opens with
    // "nested(". Entries are separated by "; " because ", " already separates the top-level
    // entries in describe_from. For example "(a, b JOIN c ON TRUE)" gives "(table:a; table:b | opN
    // table:c ON)".
    if (const auto* nested = node_cast<NestedJoin>(relation)) {
        std::string out = nested->parenthesized ? "(" : "nested(";
        for (std::size_t i = 0; i < nested->entries.size(); ++i) {
            out += (i == 0 ? "" : "; ") + describe_entry(nested->entries[i]);
        }
        return out + ")";
    }
    // Any other relation kind, such as a derived table or MATCH_RECOGNIZE, is shown by its kind
    // name. A null relation prints "null" instead of having its kind read.
    return relation == nullptr ? "null" : std::string(node_kind_name(relation->kind));
}

// Top-level FROM entries are joined by ", ". For example "FROM a FINAL, b AS x FINAL, c y" gives
// "table:a FINAL, table:b AS x FINAL, table:c AS y".
std::string describe_from(const Select* select) {
    std::string out;
    for (const FromEntry& entry : select->from) {
        out += (out.empty() ? "" : ", ") + describe_entry(entry);
    }
    return out;
}

// Every form parses, its expressions are walked in source order, and it renders to a fixed point.
TEST(DialectClauses, EveryFormParsesWalksAndRendersToAFixedPoint) {
    // Each case gives a name, the input, the nodes met by the walk as Kind or Kind:text, and the
    // expected rendering. The renderings are normalized: keywords are upper-cased, AS is added
    // before bare aliases, ALL strictness moves before the join kind, and CONNECT BY renders
    // before WHERE. USING columns and a bare INTERPOLATE name such as w add no nodes to the walk.
    // In "ORDER BY d WITH FILL" the two Identifier:d are the projection and the ORDER BY item.
    const FormCase cases[] = {
        // ClickHouse: ARRAY JOIN, its arrays walked as expressions.
        {"ARRAY JOIN", "SELECT a FROM t ARRAY JOIN arr AS a", "Identifier:a Identifier:arr",
         "SELECT a FROM t ARRAY JOIN arr AS a"},
        {"LEFT ARRAY JOIN, two arrays, a bare alias",
         "select a from t as x left array join x.arr as a, [1, 2] n",
         "Identifier:a CompoundIdentifier:x.arr Array Literal:1 Literal:2",
         "SELECT a FROM t AS x LEFT ARRAY JOIN x.arr AS a, [1, 2] AS n"},
        // A bare GLOBAL or ANY after an array is its alias unless a join follows.
        {"GLOBAL and ANY as the aliases of arrays before a set operator's side",
         "SELECT a FROM t ARRAY JOIN [] global LEFT UNION SELECT b FROM u ARRAY JOIN xs any "
         "INNER EXCEPT SELECT c FROM v ARRAY JOIN ys global ANY LEFT JOIN w ON TRUE",
         "Identifier:a Array Identifier:b Identifier:xs Identifier:c Identifier:ys Literal:TRUE",
         "SELECT a FROM t ARRAY JOIN [] AS global LEFT UNION SELECT b FROM u ARRAY JOIN xs AS "
         "any INNER EXCEPT SELECT c FROM v ARRAY JOIN ys GLOBAL LEFT ANY JOIN w ON TRUE"},
        {"INNER ARRAY JOIN of a call, then a join",
         "SELECT p FROM t INNER ARRAY JOIN splitByChar(',', t.path) AS p JOIN u ON u.p = p",
         "Identifier:p Function Literal:',' CompoundIdentifier:t.path BinaryOperation "
         "CompoundIdentifier:u.p Identifier:p",
         "SELECT p FROM t INNER ARRAY JOIN splitByChar(',', t.path) AS p JOIN u ON u.p = p"},
        // FINAL after a table, with or without an alias.
        {"FINAL in a derived table", "SELECT a FROM (SELECT * FROM t FINAL) AS s", "Identifier:a",
         "SELECT a FROM (SELECT * FROM t FINAL) AS s"},
        {"FINAL after an alias and a call", "SELECT x.a FROM __ref('t') x final WHERE x.a > 1",
         "CompoundIdentifier:x.a Literal:'t' BinaryOperation CompoundIdentifier:x.a Literal:1",
         "SELECT x.a FROM __ref('t') AS x FINAL WHERE x.a > 1"},
        // PREWHERE, walked before WHERE.
        {"PREWHERE", "SELECT a FROM t PREWHERE b = 1",
         "Identifier:a BinaryOperation Identifier:b Literal:1", "SELECT a FROM t PREWHERE b = 1"},
        {"PREWHERE after FINAL and ARRAY JOIN, then WHERE",
         "SELECT a FROM t FINAL ARRAY JOIN xs AS x PREWHERE x > 0 WHERE a < 9",
         "Identifier:a Identifier:xs BinaryOperation Identifier:x Literal:0 BinaryOperation "
         "Identifier:a Literal:9",
         "SELECT a FROM t FINAL ARRAY JOIN xs AS x PREWHERE x > 0 WHERE a < 9"},
        // SETTINGS at the end of a query, also after a filter that ends in a name.
        {"SETTINGS after WHERE", "SELECT a FROM t WHERE b SETTINGS max_threads = 8",
         "Identifier:a Identifier:b Literal:8", "SELECT a FROM t WHERE b SETTINGS max_threads = 8"},
        {"SETTINGS after a projection and LIMIT",
         "select a settings join_use_nulls = 1, log_comment = 'x'",
         "Identifier:a Literal:1 Literal:'x'",
         "SELECT a SETTINGS join_use_nulls = 1, log_comment = 'x'"},
        // ORDER BY ... WITH FILL, its bounds walked after the item.
        {"WITH FILL alone", "SELECT d FROM t ORDER BY d WITH FILL", "Identifier:d Identifier:d",
         "SELECT d FROM t ORDER BY d WITH FILL"},
        {"WITH FILL bounds and INTERPOLATE",
         "SELECT d, v FROM t ORDER BY d DESC WITH FILL FROM toDate('2024-01-01') TO today() "
         "STEP 1, k INTERPOLATE (v AS v + 1, w)",
         "Identifier:d Identifier:v Identifier:d Function Literal:'2024-01-01' Function Literal:1 "
         "Identifier:k BinaryOperation Identifier:v Literal:1",
         "SELECT d, v FROM t ORDER BY d DESC WITH FILL FROM toDate('2024-01-01') TO today() "
         "STEP 1, k INTERPOLATE (v AS v + 1, w)"},
        {"WITH FILL from an interval to a name led by a unit word",
         "SELECT d FROM t ORDER BY d WITH FILL FROM INTERVAL 1 YEAR TO year.end_at STEP 1",
         "Identifier:d Identifier:d Interval Literal:1 CompoundIdentifier:year.end_at Literal:1",
         "SELECT d FROM t ORDER BY d WITH FILL FROM INTERVAL 1 YEAR TO year.end_at STEP 1"},
        {"INTERPOLATE without a list", "SELECT d FROM t ORDER BY d WITH FILL STEP 7 INTERPOLATE",
         "Identifier:d Identifier:d Literal:7",
         "SELECT d FROM t ORDER BY d WITH FILL STEP 7 INTERPOLATE"},
        // LIMIT ... BY beside the plain LIMIT, in its three spellings.
        {"LIMIT BY then LIMIT", "SELECT * FROM t ORDER BY ts LIMIT 2 BY domain, user LIMIT 10",
         "Identifier:ts Literal:2 Identifier:domain Identifier:user Literal:10",
         "SELECT * FROM t ORDER BY ts LIMIT 2 BY domain, user LIMIT 10"},
        {"LIMIT offset, count BY", "SELECT * FROM t LIMIT 1, 2 BY k",
         "Literal:1 Literal:2 Identifier:k", "SELECT * FROM t LIMIT 1, 2 BY k"},
        {"LIMIT count OFFSET offset BY", "SELECT * FROM t LIMIT 2 OFFSET 1 BY k OFFSET 5",
         "Literal:2 Literal:1 Identifier:k Literal:5",
         "SELECT * FROM t LIMIT 2 OFFSET 1 BY k OFFSET 5"},
        {"plain LIMIT and OFFSET unchanged", "SELECT * FROM t LIMIT 2 OFFSET 1 ROWS",
         "Literal:2 Literal:1", "SELECT * FROM t LIMIT 2 OFFSET 1 ROWS"},
        // GLOBAL and the join strictness.
        {"GLOBAL and every strictness",
         "SELECT * FROM a AS x GLOBAL ANY LEFT JOIN b USING (k) ALL INNER JOIN c ON c.k = x.k "
         "SEMI LEFT JOIN d ON d.k = x.k ANTI RIGHT JOIN e ON TRUE GLOBAL JOIN f ON f.k = x.k "
         "ANY JOIN g USING (k)",
         "BinaryOperation CompoundIdentifier:c.k CompoundIdentifier:x.k BinaryOperation "
         "CompoundIdentifier:d.k CompoundIdentifier:x.k Literal:TRUE BinaryOperation "
         "CompoundIdentifier:f.k CompoundIdentifier:x.k",
         "SELECT * FROM a AS x GLOBAL LEFT ANY JOIN b USING (k) ALL INNER JOIN c ON c.k = x.k "
         "SEMI LEFT JOIN d ON d.k = x.k ANTI RIGHT JOIN e ON TRUE GLOBAL JOIN f ON f.k = x.k "
         "ANY JOIN g USING (k)"},
        {"strictness after the kind: ANY stays there, ALL goes before it",
         "SELECT * FROM a x LEFT ANY JOIN b ON TRUE INNER ALL JOIN c USING (k)", "Literal:TRUE",
         "SELECT * FROM a AS x LEFT ANY JOIN b ON TRUE ALL INNER JOIN c USING (k)"},
        // Postgres: nested join constraints and parenthesized join lists.
        {"nested join constraints", "SELECT * FROM a JOIN b JOIN c ON b.id = c.id ON a.id = b.id",
         "BinaryOperation CompoundIdentifier:b.id CompoundIdentifier:c.id BinaryOperation "
         "CompoundIdentifier:a.id CompoundIdentifier:b.id",
         "SELECT * FROM a JOIN b JOIN c ON b.id = c.id ON a.id = b.id"},
        {"three levels of nested constraints, USING among them",
         "SELECT * FROM a LEFT JOIN b JOIN c JOIN d USING (k) ON b.k = c.k ON a.k = b.k",
         "BinaryOperation CompoundIdentifier:b.k CompoundIdentifier:c.k BinaryOperation "
         "CompoundIdentifier:a.k CompoundIdentifier:b.k",
         "SELECT * FROM a LEFT JOIN b JOIN c JOIN d USING (k) ON b.k = c.k ON a.k = b.k"},
        {"a parenthesized join list", "SELECT * FROM (a, b JOIN c ON b.id = c.id) AS j",
         "BinaryOperation CompoundIdentifier:b.id CompoundIdentifier:c.id",
         "SELECT * FROM (a, b JOIN c ON b.id = c.id) AS j"},
        // Spark, Databricks and Hive.
        {"DISTRIBUTE BY and SORT BY", "SELECT a FROM t DISTRIBUTE BY a SORT BY b DESC, c",
         "Identifier:a Identifier:a Identifier:b Identifier:c",
         "SELECT a FROM t DISTRIBUTE BY a SORT BY b DESC, c"},
        {"CLUSTER BY after ORDER BY, before LIMIT",
         "SELECT a FROM t ORDER BY a CLUSTER BY a, b LIMIT 5",
         "Identifier:a Identifier:a Identifier:a Identifier:b Literal:5",
         "SELECT a FROM t ORDER BY a CLUSTER BY a, b LIMIT 5"},
        {"TIMESTAMP AS OF before an alias", "SELECT * FROM t timestamp as of '2024-01-01' AS x",
         "Literal:'2024-01-01'", "SELECT * FROM t TIMESTAMP AS OF '2024-01-01' AS x"},
        {"VERSION AS OF", "SELECT * FROM db.t VERSION AS OF 3 JOIN u ON TRUE",
         "Literal:3 Literal:TRUE", "SELECT * FROM db.t VERSION AS OF 3 JOIN u ON TRUE"},
        // Snowflake.
        {"AT with a named point", "SELECT * FROM t AT (TIMESTAMP => '2024-01-01'::timestamp) x",
         "Cast Literal:'2024-01-01'",
         "SELECT * FROM t AT(TIMESTAMP => '2024-01-01'::timestamp) AS x"},
        {"BEFORE, any named point", "SELECT * FROM t before (statement => 'q1', offset => -60)",
         "Literal:'q1' UnaryOperation Literal:60",
         "SELECT * FROM t BEFORE(statement => 'q1', offset => -60)"},
        {"START WITH and CONNECT BY with PRIOR",
         "SELECT id FROM t START WITH parent IS NULL CONNECT BY parent = PRIOR id",
         "Identifier:id IsTest Identifier:parent BinaryOperation Identifier:parent "
         "UnaryOperation Identifier:id",
         "SELECT id FROM t START WITH parent IS NULL CONNECT BY parent = PRIOR id"},
        {"CONNECT BY after WHERE, a list of conditions",
         "SELECT id FROM t WHERE x > 0 CONNECT BY PRIOR id = parent, PRIOR k = k2",
         "Identifier:id BinaryOperation UnaryOperation Identifier:id Identifier:parent "
         "BinaryOperation UnaryOperation Identifier:k Identifier:k2 BinaryOperation Identifier:x "
         "Literal:0",
         "SELECT id FROM t CONNECT BY PRIOR id = parent, PRIOR k = k2 WHERE x > 0"},
        {"MATCH_RECOGNIZE, its body kept as tokens",
         "SELECT * FROM ticks MATCH_RECOGNIZE (PARTITION BY sym ORDER BY ts MEASURES "
         "MATCH_NUMBER() AS m ONE ROW PER MATCH PATTERN (A B+ C*) DEFINE B AS price > "
         "PREV(price)) AS mr WHERE m > 1",
         "BinaryOperation Identifier:m Literal:1",
         "SELECT * FROM ticks MATCH_RECOGNIZE (PARTITION BY sym ORDER BY ts MEASURES "
         "MATCH_NUMBER () AS m ONE ROW PER MATCH PATTERN (A B + C *) DEFINE B AS price > "
         "PREV (price)) AS mr WHERE m > 1"},
        // DuckDB.
        {"FROM first", "FROM t SELECT a WHERE a > 1",
         "Identifier:a BinaryOperation Identifier:a Literal:1", "FROM t SELECT a WHERE a > 1"},
        {"bare FROM in a CTE and a derived table", "WITH x AS (FROM t) SELECT * FROM (FROM x) y",
         "", "WITH x AS (FROM t) SELECT * FROM (FROM x) AS y"},
        {"ORDER BY ALL", "SELECT * FROM t ORDER BY ALL DESC NULLS LAST", "",
         "SELECT * FROM t ORDER BY ALL DESC NULLS LAST"},
    };
    // Every case goes through the shared helper, which checks all three facts: the parse, the walk
    // order and the rendering fixed point.
    expect_forms(cases);
}

// One expectation for the FROM test. The field from is an owned std::string, unlike the two views,
// because its expected values are built at run time by concatenating the operator codes.
struct FromCase {
    std::string_view name;
    std::string_view sql;
    std::string from;  // describe_from of the root SELECT
};

// What the FROM rules read: table names only where tables are named, the arrays of ARRAY JOIN
// as a relation of their own, joins nested where their constraints say. Where a text could
// also be read the old way, the old reading stays: a bare word before a join is the alias of
// the table before it, SEMI JOIN stays an operator, and a JOIN without its own ON stays flat.
TEST(DialectClauses, FromRelationsAndJoinsAsTheRulesReadThem) {
    // Mirrors the "opN" format of describe_entry, so each expected text follows whatever integer a
    // JoinOperator has.
    const auto op = [](JoinOperator join_op) {
        return "op" + std::to_string(static_cast<int>(join_op));
    };
    const std::string join = op(JoinOperator::Join);
    const std::string left = op(JoinOperator::Left);
    const std::string array_join = op(JoinOperator::ArrayJoin);
    const std::string left_array_join = op(JoinOperator::LeftArrayJoin);
    // The cases set the new readings against the old. After a bare table, GLOBAL or ANY is that
    // table's alias ("a GLOBAL JOIN b" gives "table:a AS GLOBAL"). After an alias, the same words
    // are join modifiers. A second ON with no join left to close nests the earlier join: in "a
    // JOIN b JOIN c ON TRUE ON FALSE", b JOIN c becomes the nested relation of the outer JOIN.
    // CROSS JOIN takes no constraint, so a USING after it closes the LEFT JOIN before it.
    const FromCase cases[] = {
        {"arrays are no table", "SELECT * FROM t ARRAY JOIN db.arr AS a, b",
         "table:t | " + array_join + " arrays:2"},
        {"LEFT ARRAY JOIN after a join", "SELECT * FROM t JOIN u USING (k) LEFT ARRAY JOIN u.xs",
         "table:t | " + join + " table:u USING | " + left_array_join + " arrays:1"},
        {"FINAL with and without alias", "SELECT * FROM a FINAL, b AS x FINAL, c y",
         "table:a FINAL, table:b AS x FINAL, table:c AS y"},
        {"strictness and GLOBAL after an alias", "SELECT * FROM a x GLOBAL ANY LEFT JOIN b ON TRUE",
         "table:a AS x | GLOBAL ANY " + left + " table:b ON"},
        {"old reading: GLOBAL after a bare table is its alias",
         "SELECT * FROM a GLOBAL JOIN b ON TRUE", "table:a AS GLOBAL | " + join + " table:b ON"},
        {"old reading: ANY after a bare table is its alias",
         "SELECT * FROM a ANY LEFT JOIN b ON TRUE", "table:a AS ANY | " + left + " table:b ON"},
        {"old reading: SEMI JOIN is one operator", "SELECT * FROM a x SEMI JOIN b ON TRUE",
         "table:a AS x | " + op(JoinOperator::Semi) + " table:b ON"},
        {"old reading: a JOIN without its own ON stays flat",
         "SELECT * FROM a JOIN b JOIN c ON TRUE",
         "table:a | " + join + " table:b | " + join + " table:c ON"},
        {"nested constraints", "SELECT * FROM a JOIN b JOIN c ON TRUE ON FALSE",
         "table:a | " + join + " nested(table:b | " + join + " table:c ON) ON"},
        {"nested constraints over a CROSS JOIN and a later join",
         "SELECT * FROM a LEFT JOIN b CROSS JOIN c USING (k) JOIN d ON TRUE",
         "table:a | " + left + " nested(table:b | " + op(JoinOperator::CrossJoin) +
             " table:c) USING | " + join + " table:d ON"},
        {"a parenthesized list", "SELECT * FROM (a, b JOIN c ON TRUE)",
         "(table:a; table:b | " + join + " table:c ON)"},
        {"old reading: words that begin no clause stay aliases",
         "SELECT * FROM a start, b timestamp, c at (x, y), d version, e sort",
         "table:a AS start, table:b AS timestamp, table:c AS at(x, y), table:d AS version, "
         "table:e AS sort"},
    };
    // ASSERT_NE returns from the whole test function, so a case that fails to parse also stops
    // every case after it. The name is streamed with each failure to identify the case.
    for (const FromCase& c : cases) {
        auto parsed = parse_one_query(c.sql);
        ASSERT_NE(parsed.query, nullptr) << c.name << ": " << parsed.error;
        EXPECT_EQ(describe_from(root_select(parsed.query)), c.from) << c.name;
    }
}

// Positions and fields of the ClickHouse forms, where the rules and their faults read them.
TEST(DialectClauses, ClickHouseTreeFactsCarryTheirPositions) {
    auto parsed = parse_one_query(
        "SELECT e.id, tag\n"
        "FROM events AS e FINAL\n"
        "  GLOBAL ANY LEFT JOIN users AS u ON u.id = e.user_id\n"
        "  LEFT ARRAY JOIN e.tags AS tag\n"
        "PREWHERE e.day >= '2024-01-01'\n"
        "ORDER BY e.day WITH FILL FROM '2024-01-01' STEP 1\n"
        "LIMIT 2 BY e.id\n"
        "SETTINGS max_threads = 8");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const Query& query = *parsed.query;
    const Select* select = root_select(&query);
    ASSERT_NE(select, nullptr);

    ASSERT_EQ(select->from.size(), 1u);
    const auto* events = node_cast<TableRef>(select->from[0].relation);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(name_text(events->name), "events");
    // A table's position is the start of its name, not of the FROM keyword.
    EXPECT_EQ(events->position, (Position{2, 6}));
    EXPECT_TRUE(events->final);
    ASSERT_TRUE(events->alias.has_value());
    EXPECT_EQ(events->alias->name.text, "e");

    const auto& joins = select->from[0].joins;
    ASSERT_EQ(joins.size(), 2u);
    // The join's position is its first modifier word: GLOBAL begins in column 3, after two spaces
    // of indent.
    EXPECT_EQ(joins[0].position, (Position{3, 3}));
    EXPECT_TRUE(joins[0].global);
    EXPECT_EQ(joins[0].strictness, JoinStrictness::Any);
    EXPECT_EQ(joins[0].op, JoinOperator::Left);
    EXPECT_EQ(joins[0].constraint, JoinConstraint::On);
    EXPECT_EQ(joins[1].position, (Position{4, 3}));
    EXPECT_EQ(joins[1].op, JoinOperator::LeftArrayJoin);
    // LEFT ARRAY JOIN takes no constraint, so its constraint stays None and no ON is expected.
    EXPECT_FALSE(takes_constraint(joins[1].op));
    EXPECT_EQ(joins[1].constraint, JoinConstraint::None);
    const auto* arrays = node_cast<JoinedArrays>(joins[1].relation);
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(arrays->position, (Position{4, 19}));
    ASSERT_EQ(arrays->arrays.size(), 1u);
    EXPECT_EQ(arrays->arrays[0].expr->kind, NodeKind::CompoundIdentifier);
    ASSERT_TRUE(arrays->arrays[0].alias.has_value());
    EXPECT_EQ(arrays->arrays[0].alias->text, "tag");
    // The alias keeps its own position: "tag" begins in column 29, after "e.tags AS ".
    EXPECT_EQ(arrays->arrays[0].alias->position, (Position{4, 29}));

    ASSERT_NE(select->prewhere, nullptr);
    EXPECT_EQ(select->prewhere->kind, NodeKind::BinaryOperation);
    // PREWHERE has its own field, and its binary operation is placed at its left operand, "e.day",
    // in column 10. WHERE stays null because none was written.
    EXPECT_EQ(select->prewhere->position, (Position{5, 10}));
    EXPECT_EQ(select->where, nullptr);

    ASSERT_EQ(query.order_by.size(), 1u);
    const OrderFill* fill = query.order_by[0].fill;
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(fill->from, nullptr);
    EXPECT_EQ(fill->from->position, (Position{6, 31}));
    // Only FROM and STEP were written, so the TO bound is null. The FROM bound is the string
    // literal in column 31, and the STEP value 1 is in column 49.
    EXPECT_EQ(fill->to, nullptr);
    ASSERT_NE(fill->step, nullptr);
    EXPECT_EQ(fill->step->position, (Position{6, 49}));

    ASSERT_NE(query.options, nullptr);
    const LimitBy* limit_by = query.options->limit_by;
    ASSERT_NE(limit_by, nullptr);
    // LIMIT ... BY is kept in the query options, not in query.limit. Its count "2" is in column 7,
    // and its offset is null because none was written.
    EXPECT_EQ(limit_by->count->position, (Position{7, 7}));
    EXPECT_EQ(limit_by->offset, nullptr);
    ASSERT_EQ(limit_by->by.size(), 1u);
    EXPECT_EQ(query.limit, nullptr);
    // has_limit_clause reports a LIMIT here even though query.limit is null, so testing limit
    // alone would miss a LIMIT ... BY.
    EXPECT_TRUE(query.has_limit_clause());

    ASSERT_EQ(query.options->settings.size(), 1u);
    EXPECT_EQ(query.options->settings[0].name.text, "max_threads");
    // SETTINGS entries are kept in the options as well. The setting name starts in column 10,
    // after "SETTINGS ".
    EXPECT_EQ(query.options->settings[0].name.position, (Position{8, 10}));
}

// Positions and fields of the other dialects' forms.
TEST(DialectClauses, OtherDialectsTreeFacts) {
    {
        auto parsed = parse_one_query("SELECT *\nFROM a\nJOIN b JOIN c ON b.k = c.k ON a.k = b.k");
        ASSERT_NE(parsed.query, nullptr) << parsed.error;
        const Select* select = root_select(parsed.query);
        ASSERT_EQ(select->from[0].joins.size(), 1u);
        const Join& outer = select->from[0].joins[0];
        // The outer join sits at its JOIN keyword in column 1, while its ON condition starts at
        // "a.k" in column 31.
        EXPECT_EQ(outer.position, (Position{3, 1}));
        ASSERT_NE(outer.on, nullptr);
        EXPECT_EQ(outer.on->position, (Position{3, 31}));
        const auto* nested = node_cast<NestedJoin>(outer.relation);
        ASSERT_NE(nested, nullptr);
        EXPECT_FALSE(nested->parenthesized);
        // A group made by nested constraints is not parenthesized, and it starts at its first
        // relation, b, in column 6. The inner JOIN is in column 8, and its condition starts at
        // "b.k" in column 18.
        EXPECT_EQ(nested->position, (Position{3, 6}));
        ASSERT_EQ(nested->entries.size(), 1u);
        ASSERT_EQ(nested->entries[0].joins.size(), 1u);
        EXPECT_EQ(nested->entries[0].joins[0].position, (Position{3, 8}));
        EXPECT_EQ(nested->entries[0].joins[0].on->position, (Position{3, 18}));
    }
    {
        // Both time travel forms appear in one FROM list, followed by the Spark clauses DISTRIBUTE
        // BY and SORT BY.
        auto parsed = parse_one_query(
            "SELECT * FROM t AT(TIMESTAMP => x) AS a, u VERSION AS OF 7\n"
            "DISTRIBUTE BY k SORT BY k DESC");
        ASSERT_NE(parsed.query, nullptr) << parsed.error;
        const Select* select = root_select(parsed.query);
        ASSERT_EQ(select->from.size(), 2u);
        const auto* at = node_cast<TableRef>(select->from[0].relation);
        ASSERT_NE(at, nullptr);
        ASSERT_NE(at->time_travel, nullptr);
        EXPECT_EQ(at->time_travel->kind, TimeTravelKind::At);
        ASSERT_EQ(at->time_travel->args.size(), 1u);
        // "TIMESTAMP => x" is a named argument in arrow style. Its name keeps the spelling
        // written.
        EXPECT_EQ(at->time_travel->args[0].name_style, ArgumentNameStyle::Arrow);
        EXPECT_EQ(at->time_travel->args[0].name.text, "TIMESTAMP");
        EXPECT_EQ(at->alias->name.text, "a");
        const auto* version = node_cast<TableRef>(select->from[1].relation);
        ASSERT_NE(version, nullptr);
        ASSERT_NE(version->time_travel, nullptr);
        EXPECT_EQ(version->time_travel->kind, TimeTravelKind::VersionAsOf);
        EXPECT_EQ(version->time_travel->point->position, (Position{1, 58}));
        EXPECT_FALSE(version->alias.has_value());
        const QueryOptions* options = parsed.query->options;
        ASSERT_NE(options, nullptr);
        // DISTRIBUTE BY and SORT BY fill their own option lists. CLUSTER BY and ORDER BY stay
        // empty, so SORT BY is not folded into ORDER BY.
        EXPECT_TRUE(options->cluster_by.empty());
        EXPECT_EQ(options->distribute_by.size(), 1u);
        ASSERT_EQ(options->sort_by.size(), 1u);
        EXPECT_EQ(options->sort_by[0].direction, OrderDirection::Desc);
        EXPECT_EQ(options->limit_by, nullptr);
        EXPECT_TRUE(parsed.query->order_by.empty());
    }
    {
        auto parsed = parse_one_query(
            "SELECT id FROM t MATCH_RECOGNIZE (PATTERN (A+) DEFINE A AS TRUE) m\n"
            "START WITH id = 1 CONNECT BY parent = PRIOR id");
        ASSERT_NE(parsed.query, nullptr) << parsed.error;
        const Select* select = root_select(parsed.query);
        const auto* match = node_cast<MatchRecognize>(select->from[0].relation);
        ASSERT_NE(match, nullptr);
        // The MATCH_RECOGNIZE relation wraps its source table and starts where that table's name
        // starts: "t" in column 16.
        EXPECT_EQ(match->position, (Position{1, 16}));
        EXPECT_NE(node_cast<TableRef>(match->source), nullptr);
        // The body is kept as the tokens between its outer parentheses: PATTERN, (, A, +, ),
        // DEFINE, A, AS, TRUE make nine.
        EXPECT_EQ(match->body.size(), 9u);
        EXPECT_EQ(match->alias->name.text, "m");
        ASSERT_NE(select->hierarchy, nullptr);
        ASSERT_NE(select->hierarchy->start_with, nullptr);
        EXPECT_EQ(select->hierarchy->start_with->position, (Position{2, 12}));
        ASSERT_EQ(select->hierarchy->connect_by.size(), 1u);
        const auto* condition = node_cast<BinaryOperation>(select->hierarchy->connect_by[0]);
        ASSERT_NE(condition, nullptr);
        const auto* prior = node_cast<UnaryOperation>(condition->right);
        ASSERT_NE(prior, nullptr);
        EXPECT_EQ(prior->op, UnaryOperator::Prior);
        // PRIOR is a unary operator on the right side of the comparison. It is placed at the PRIOR
        // keyword in column 39, not at the name it marks.
        EXPECT_EQ(prior->position, (Position{2, 39}));
    }
    {
        // FROM first: the SELECT starts at FROM; bare FROM has no projection and invents none.
        auto parsed = parse_one_query("FROM t\nORDER BY ALL");
        ASSERT_NE(parsed.query, nullptr) << parsed.error;
        const Select* select = root_select(parsed.query);
        ASSERT_NE(select, nullptr);
        // from_first records the DuckDB order so rendering can keep it. The SELECT's position is
        // the FROM keyword at {1, 1}.
        EXPECT_TRUE(select->from_first);
        EXPECT_EQ(select->position, (Position{1, 1}));
        EXPECT_TRUE(select->projection.empty());
        ASSERT_EQ(parsed.query->order_by.size(), 1u);
        EXPECT_TRUE(parsed.query->order_by[0].all);
        // ORDER BY ALL sets the all flag with no expression, so code reading order items must
        // check all before using expr.
        EXPECT_EQ(parsed.query->order_by[0].expr, nullptr);
        // Reassigning parsed replaces the first parse. The SELECT still starts at FROM when a
        // projection follows, and it holds the two items written.
        parsed = parse_one_query("FROM t SELECT a, b");
        ASSERT_NE(parsed.query, nullptr) << parsed.error;
        EXPECT_EQ(root_select(parsed.query)->projection.size(), 2u);
        EXPECT_EQ(root_select(parsed.query)->position, (Position{1, 1}));
    }
}

// PRIOR is an operator only inside CONNECT BY, and only before a name; elsewhere it is a name.
TEST(DialectClauses, PriorIsAnOperatorOnlyInsideConnectBy) {
    // The last case shows the "only before a name" rule: inside CONNECT BY, "prior = a" keeps
    // prior as a column, because "=" follows it and not a name.
    const FormCase cases[] = {
        {"a column named prior", "SELECT prior FROM t WHERE prior = 1",
         "Identifier:prior BinaryOperation Identifier:prior Literal:1",
         "SELECT prior FROM t WHERE prior = 1"},
        {"prior as an alias outside CONNECT BY", "SELECT prior x FROM t", "Identifier:prior",
         "SELECT prior AS x FROM t"},
        {"a column named prior inside CONNECT BY", "SELECT a FROM t CONNECT BY prior = a",
         "Identifier:a BinaryOperation Identifier:prior Identifier:a",
         "SELECT a FROM t CONNECT BY prior = a"},
    };
    expect_forms(cases);
}

// Each case gives a name, the input and the exact message. A message names what was expected, what
// was found, and the line and column where it was found. At end of input, the column is one past
// the last character: the 26-character "SELECT a FROM t ARRAY JOIN" reports column 27. The WITH
// cases point at the start of the refused expression, such as "10" in column 6.
TEST(DialectClauses, RefusalsNameWhatAndWhere) {
    const FailCase cases[] = {
        // The one ClickHouse form still refused: a value named in the WITH list.
        {"WITH an expression AS a name", "WITH 10 AS n, t AS (SELECT 1) SELECT n FROM t",
         "ClickHouse WITH <expression> AS <name> is not supported at line 1, column 6"},
        {"the same after a CTE", "WITH t AS (SELECT 1), now() - 1 AS start SELECT start",
         "ClickHouse WITH <expression> AS <name> is not supported at line 1, column 23"},
        // Malformed forms fail where they go wrong.
        {"ARRAY JOIN without an array", "SELECT a FROM t ARRAY JOIN",
         "expected an expression, found end of input at line 1, column 27"},
        {"GLOBAL without a join", "SELECT a FROM t x GLOBAL ANY LEFT u",
         "expected JOIN, found 'u' at line 1, column 35"},
        {"START WITH without CONNECT BY", "SELECT a FROM t START WITH a = 1 WHERE b",
         "expected CONNECT BY, found 'WHERE' at line 1, column 34"},
        {"an ON that no join takes", "SELECT * FROM a CROSS JOIN b ON TRUE",
         "expected end of statement, found 'ON' at line 1, column 30"},
        {"an unclosed MATCH_RECOGNIZE", "SELECT * FROM t MATCH_RECOGNIZE (PATTERN (A)",
         "expected ')', found end of input at line 1, column 45"},
        {"WITH FILL inside a window", "SELECT sum(x) OVER (ORDER BY d WITH FILL) FROM t",
         "expected ')', found 'WITH' at line 1, column 32"},
    };
    expect_failures(cases);
}

// Constraints that close joins nested one inside the next are read by a loop, not by recursion:
// a long run parses, walks and renders to a fixed point on a small stack.
TEST(DialectClauses, LongRunsOfNestedJoinConstraintsStayFlat) {
    // Builds "t0 JOIN t1 ... JOIN t20000", then the ONs innermost first. With kJoins = 2 the text
    // is "SELECT * FROM t0 JOIN t1 JOIN t2 ON t1.k = t2.k ON t0.k = t1.k". Each ON closes the
    // innermost open join, giving 20,000 levels of nesting.
    constexpr int kJoins = 20'000;
    std::string text = "SELECT * FROM t0";
    for (int i = 1; i <= kJoins; ++i) {
        text += " JOIN t" + std::to_string(i);
    }
    // Counting down pairs the first ON with the last JOIN: i = kJoins gives "t19999.k = t20000.k",
    // and i = 1 gives "t0.k = t1.k".
    for (int i = kJoins; i >= 1; --i) {
        text += " ON t" + std::to_string(i - 1) + ".k = t" + std::to_string(i) + ".k";
    }
    std::string outcome;
    // Parsing, walking and rendering all run on a stack of the size passed, 1 << 20. A recursive
    // frame for each nesting level, 20,000 deep, is what this size is set to catch.
    ASSERT_TRUE(test_support::run_on_small_stack(1 << 20, [&] {
        auto parsed = parse_sql(text);
        // A parse failure is recorded in outcome instead of asserted inside the lambda, so the
        // final EXPECT_EQ shows the parser's message.
        if (!parsed) {
            outcome = parsed.error().message;
            return;
        }
        // Each ON contributes exactly one comparison, so counting BinaryOperation nodes shows the
        // walk reached every nesting level. Here that count is 20,000.
        int comparisons = 0;
        walk(*parsed->statements()[0], [&](const Node& node) {
            comparisons += node.kind == NodeKind::BinaryOperation ? 1 : 0;
            return WalkControl::Continue;
        });
        // Rendering the reparsed text must give the same string as the first rendering. If the
        // parse fails or the text changes, the outcome reads "render moved".
        const std::string first = render(*parsed->statements()[0]);
        auto again = parse_sql(first);
        outcome =
            std::to_string(comparisons) + " comparisons, " +
            (again && render(*again->statements()[0]) == first ? "fixed point" : "render moved");
    }));
    // One string holds the count and the fixed-point verdict, or the parse error. A failure
    // therefore shows which stage went wrong.
    EXPECT_EQ(outcome, std::to_string(kJoins) + " comparisons, fixed point");
}

}  // namespace
}  // namespace vesk::sql
