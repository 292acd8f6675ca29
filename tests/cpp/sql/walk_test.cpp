#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

using testing::parse_one_query;
using testing::root_select;

// Every node the walk visits from the first projection item (or from the WHERE expression when
// there is one), rendered, in visit order and joined by " | ".
std::string visits(std::string_view sql) {
    auto parsed = parse_one_query(sql);
    if (parsed.query == nullptr) {
        return "error: " + parsed.error;
    }
    const Select* select = root_select(parsed.query);
    const Node* start = select->where != nullptr ? select->where : select->projection[0].expr;
    std::string out;
    walk(*start, [&](const Node& node) {
        out += out.empty() ? "" : " | ";
        out += render(node);
        return WalkControl::Continue;
    });
    return out;
}

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

TEST(Walk, PreOrderInSourceOrder) {
    const Case cases[] = {
        {"a node before its children", "SELECT a + b * c", "a + b * c | a | b * c | b | c"},
        {"unary operands and parentheses", "SELECT -(x)", "-(x) | (x) | x"},
        {"calls: arguments, FILTER and OVER",
         "SELECT f(a, t.*, *) FILTER (WHERE b) OVER (PARTITION BY c ORDER BY d ROWS e PRECEDING)",
         "f(a, t.*, *) FILTER (WHERE b) OVER (PARTITION BY c ORDER BY d ROWS e PRECEDING) | a | b "
         "| c | d | e"},
        {"CASE parts in order", "SELECT CASE o WHEN 1 THEN r ELSE e END",
         "CASE o WHEN 1 THEN r ELSE e END | o | 1 | r | e"},
        {"casts, intervals, IN lists, BETWEEN bounds",
         "SELECT * FROM t WHERE CAST(a AS INT) IN (1, 2) AND b BETWEEN lo AND INTERVAL '1' DAY",
         "CAST(a AS INT) IN (1, 2) AND b BETWEEN lo AND INTERVAL '1' DAY | CAST(a AS INT) IN (1, "
         "2) | CAST(a AS INT) | a | 1 | 2 | b BETWEEN lo AND INTERVAL '1' DAY | b | lo | INTERVAL "
         "'1' DAY | '1'"},
        {"arrays and subscripts", "SELECT ARRAY[a, b][i]",
         "ARRAY[a, b][i] | ARRAY[a, b] | a | b | i"},
        {"names are not expression nodes",
         "SELECT EXTRACT(YEAR FROM d) + DATE '2024-01-01' + f(name => v) + CURRENT_DATE",
         "EXTRACT(YEAR FROM d) + DATE '2024-01-01' + f(name => v) + CURRENT_DATE | EXTRACT(YEAR "
         "FROM d) + DATE '2024-01-01' + f(name => v) | EXTRACT(YEAR FROM d) + DATE '2024-01-01' | "
         "EXTRACT(YEAR FROM d) | d | DATE '2024-01-01' | f(name => v) | v | CURRENT_DATE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visits(c.input), c.expected) << c.name;
    }
}

TEST(Walk, DescendsIntoSubqueries) {
    // The identifiers of x = (SELECT MAX(y) FROM t WHERE z = 'k') are x, y and z: the table name
    // is no expression.
    auto parsed = parse_one_query("SELECT * FROM s WHERE x = (SELECT MAX(y) FROM t WHERE z = 'k')");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<std::string> identifiers;
    std::vector<std::string> comparisons;
    walk(*root_select(parsed.query)->where, [&](const Node& node) {
        if (const auto* identifier = node_cast<Identifier>(&node)) {
            identifiers.emplace_back(identifier->name.text);
        }
        if (const auto* binary = node_cast<BinaryOperation>(&node);
            binary != nullptr && binary->op == BinaryOperator::Equal) {
            comparisons.push_back(render(node));
        }
        return WalkControl::Continue;
    });
    EXPECT_EQ(identifiers, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(comparisons,
              (std::vector<std::string>{"x = (SELECT MAX(y) FROM t WHERE z = 'k')", "z = 'k'"}));
}

TEST(Walk, ReachesEveryClauseOfANestedQuery) {
    const std::string sql =
        "SELECT * FROM s WHERE EXISTS (WITH c AS (SELECT c1 FROM u) SELECT DISTINCT ON (d1) p1, * "
        "REPLACE (r1 AS r) FROM c JOIN f(a1) AS g ON j1 CROSS JOIN (SELECT x1) d, UNNEST(n1) WHERE "
        "w1 GROUP BY g1 HAVING h1 WINDOW w AS (PARTITION BY q1) QUALIFY q2 ORDER BY o1 LIMIT l1 "
        "OFFSET l2)";
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::string seen;
    walk(*root_select(parsed.query)->where, [&](const Node& node) {
        if (const auto* identifier = node_cast<Identifier>(&node)) {
            seen += std::string(identifier->name.text) + " ";
        }
        return WalkControl::Continue;
    });
    EXPECT_EQ(seen, "c1 d1 p1 r1 a1 j1 x1 n1 w1 g1 h1 q1 q2 o1 l1 l2 ");
}

TEST(Walk, StopEndsTheWholeWalkAtOnce) {
    auto parsed = parse_one_query("SELECT * FROM t WHERE a = 1 AND (b = 'x' OR c IN (SELECT 'y'))");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<std::string> seen;
    const WalkControl result = walk(*root_select(parsed.query)->where, [&](const Node& node) {
        seen.push_back(render(node));
        const auto* literal = node_cast<Literal>(&node);
        return literal != nullptr && is_string_literal(literal->literal_kind)
                   ? WalkControl::Stop
                   : WalkControl::Continue;
    });
    EXPECT_EQ(result, WalkControl::Stop);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "'x'");
    EXPECT_EQ(seen.size(), 9u);

    const WalkControl full =
        walk(*root_select(parsed.query)->where, [](const Node&) { return WalkControl::Continue; });
    EXPECT_EQ(full, WalkControl::Continue);
}

TEST(Walk, WalksStartedByAVisitor) {
    // At every node, a walk of that node's subtree counts it, and inside that one, at every
    // node, a walk that stops at once; none of them disturbs the walks around it.
    auto parsed = parse_one_query("SELECT (a + b * c) - f(d, e)");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const auto stops_at_once = [](const Node& node) {
        return walk(node, [](const Node&) { return WalkControl::Stop; });
    };
    const auto size_of = [&](const Node& node) {
        std::size_t size = 0;
        walk(node, [&](const Node& inner) {
            ++size;
            return stops_at_once(inner) == WalkControl::Stop ? WalkControl::Continue
                                                             : WalkControl::Stop;
        });
        return size;
    };
    std::vector<std::string> seen;
    const WalkControl outer =
        walk(*root_select(parsed.query)->projection[0].expr, [&](const Node& node) {
            seen.push_back(render(node) + " " + std::to_string(size_of(node)));
            return WalkControl::Continue;
        });
    EXPECT_EQ(outer, WalkControl::Continue);
    EXPECT_EQ(seen, (std::vector<std::string>{"(a + b * c) - f(d, e) 10", "(a + b * c) 6",
                                              "a + b * c 5", "a 1", "b * c 3", "b 1", "c 1",
                                              "f(d, e) 3", "d 1", "e 1"}));
}

TEST(Walk, AWideNodeAndTheWalksAfterIt) {
    // 70,000 items below one SELECT, then a small walk and the wide one again.
    std::string sql = "SELECT x0";
    for (int i = 1; i < 70000; ++i) {
        sql += ", x" + std::to_string(i);
    }
    sql += " FROM t WHERE EXISTS (SELECT y)";
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const auto count = [](const Node& start) {
        std::size_t visited = 0;
        walk(start, [&](const Node&) {
            ++visited;
            return WalkControl::Continue;
        });
        return visited;
    };
    EXPECT_EQ(count(*parsed.query), 70002U);
    EXPECT_EQ(count(*root_select(parsed.query)->where), 2U);
    EXPECT_EQ(count(*parsed.query), 70002U);
}

}  // namespace
}  // namespace vesk::sql
