#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

using testing::name_text;
using testing::parse_one_query;
using testing::root_select;
using testing::shape;

// The body of a query as a compact shape: S for a plain SELECT, (paren ...) for a parenthesized
// query, (UNION-ALL left right) for a set operation, VALUES, TABLE.
std::string body_shape(const Node* body) {
    if (body == nullptr) {
        return "null";
    }
    switch (body->kind) {
        case NodeKind::Select: {
            const Select* select = static_cast<const Select*>(body);
            return select->projection.empty() || select->projection[0].expr == nullptr
                       ? "S"
                       : shape(select->projection[0].expr);
        }
        case NodeKind::ParenthesizedQuery:
            return "(paren " +
                   body_shape(static_cast<const ParenthesizedQuery*>(body)->query->body) + ")";
        case NodeKind::SetOperation: {
            const auto* operation = static_cast<const SetOperation*>(body);
            static constexpr std::string_view kOps[] = {"UNION", "EXCEPT", "MINUS", "INTERSECT"};
            static constexpr std::string_view kQuantifiers[] = {
                "", "-ALL", "-DISTINCT", "-BY-NAME", "-ALL-BY-NAME", "-DISTINCT-BY-NAME"};
            return "(" + std::string(kOps[static_cast<int>(operation->op)]) +
                   std::string(kQuantifiers[static_cast<int>(operation->quantifier)]) + " " +
                   body_shape(operation->left) + " " + body_shape(operation->right) + ")";
        }
        default:
            return std::string(node_kind_name(body->kind));
    }
}

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

TEST(Queries, SetOperationShapes) {
    const Case cases[] = {
        {"a chain is left-deep", "SELECT 1 UNION SELECT 2 UNION SELECT 3", "(UNION (UNION 1 2) 3)"},
        {"INTERSECT binds tighter", "SELECT 1 UNION ALL SELECT 2 INTERSECT SELECT 3",
         "(UNION-ALL 1 (INTERSECT 2 3))"},
        {"EXCEPT and MINUS", "SELECT 1 EXCEPT SELECT 2 MINUS SELECT 3", "(MINUS (EXCEPT 1 2) 3)"},
        {"quantifiers", "SELECT 1 UNION DISTINCT SELECT 2 EXCEPT ALL SELECT 3",
         "(EXCEPT-ALL (UNION-DISTINCT 1 2) 3)"},
        {"by name",
         "SELECT 1 UNION BY NAME SELECT 2 UNION ALL BY NAME SELECT 3 UNION DISTINCT BY NAME SELECT "
         "4",
         "(UNION-DISTINCT-BY-NAME (UNION-ALL-BY-NAME (UNION-BY-NAME 1 2) 3) 4)"},
        {"parenthesized branches", "(SELECT 1) UNION ALL (SELECT 2 UNION SELECT 3)",
         "(UNION-ALL (paren 1) (paren (UNION 2 3)))"},
        {"a parenthesized query alone", "((SELECT 1))", "(paren (paren 1))"},
        {"VALUES", "VALUES (1, 'a'), (2, 'b')", "Values"},
        {"TABLE", "TABLE orders", "TableBody"},
        {"SELECT * EXCEPT (SELECT ...) is a set operation",
         "SELECT * FROM a EXCEPT (SELECT * FROM b)", "(EXCEPT S (paren S))"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_one_query(c.input);
        ASSERT_NE(parsed.query, nullptr) << c.name << ": " << parsed.error;
        EXPECT_EQ(body_shape(parsed.query->body), c.expected) << c.name;
    }
}

TEST(Queries, WithClauseFacts) {
    auto parsed = parse_one_query(
        "WITH RECURSIVE\n"
        "  orders AS (SELECT 1),\n"
        "  \"Quoted\"\"Name\" (a, b) AS MATERIALIZED (SELECT 1, 2),\n"
        "  date AS NOT MATERIALIZED (WITH inner_cte AS (SELECT 1) SELECT * FROM inner_cte ORDER BY "
        "1 LIMIT 1)\n"
        "SELECT * FROM date");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const With* with = parsed.query->with;
    ASSERT_NE(with, nullptr);
    EXPECT_TRUE(with->recursive);
    ASSERT_EQ(with->ctes.size(), 3u);

    const Cte& orders = with->ctes[0];
    EXPECT_EQ(orders.alias.text, "orders");
    EXPECT_EQ(orders.alias.position, (Position{2, 3}));
    EXPECT_EQ(orders.materialization, Materialization::Unspecified);

    const Cte& quoted = with->ctes[1];
    EXPECT_EQ(quoted.alias.text, "Quoted\"Name");
    EXPECT_EQ(quoted.alias.quote, QuoteStyle::Double);
    EXPECT_EQ(quoted.alias.position, (Position{3, 3}));  // at the opening quote
    EXPECT_EQ(name_text(quoted.columns), "a.b");
    EXPECT_EQ(quoted.materialization, Materialization::Materialized);

    const Cte& date = with->ctes[2];
    EXPECT_EQ(date.alias.text, "date");
    EXPECT_EQ(date.materialization, Materialization::NotMaterialized);
    ASSERT_NE(date.query, nullptr);
    ASSERT_NE(date.query->with, nullptr);
    EXPECT_EQ(date.query->with->ctes[0].alias.text, "inner_cte");
    EXPECT_EQ(date.query->order_by.size(), 1u);
    EXPECT_TRUE(date.query->has_limit_clause());
    EXPECT_FALSE(parsed.query->has_limit_clause());
}

TEST(Queries, LimitClauseMeansLimitOrOffset) {
    struct LimitCase {
        std::string_view input;
        bool has_limit_clause;
    };
    const LimitCase cases[] = {
        {"SELECT a FROM t", false},
        {"SELECT a FROM t LIMIT 10", true},
        {"SELECT a FROM t LIMIT ALL", true},
        {"SELECT a FROM t LIMIT 5, 10", true},
        {"SELECT a FROM t LIMIT 10 OFFSET 5", true},
        {"SELECT a FROM t OFFSET 5 ROWS", true},
        {"SELECT a FROM t OFFSET 5 ROWS FETCH NEXT 10 ROWS ONLY", true},
        {"SELECT a FROM t FETCH FIRST 10 ROWS ONLY", false},
        {"SELECT a FROM t FETCH FIRST ROW WITH TIES", false},
        {"SELECT TOP 10 a FROM t", false},
        {"SELECT a FROM t ORDER BY a DESC NULLS LAST", false},
        {"SELECT a FROM t FOR UPDATE OF t SKIP LOCKED", false},
        {"SELECT a FROM t FOR NO KEY UPDATE NOWAIT FOR SHARE", false},
    };
    for (const LimitCase& c : cases) {
        auto parsed = parse_one_query(c.input);
        ASSERT_NE(parsed.query, nullptr) << c.input << ": " << parsed.error;
        EXPECT_EQ(parsed.query->has_limit_clause(), c.has_limit_clause) << c.input;
    }
    auto comma = parse_one_query("SELECT a FROM t LIMIT 5, 10");
    ASSERT_NE(comma.query, nullptr);
    EXPECT_EQ(shape(comma.query->offset), "5");
    EXPECT_EQ(shape(comma.query->limit), "10");
}

TEST(Queries, DataChangeAfterWithIsAQueryOfAnotherKind) {
    // A ";" inside parentheses does not end the statement.
    auto parsed = parse_one_query("WITH x AS (SELECT 1) INSERT INTO t (a) VALUES ($$;$$, (1; 2))");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    EXPECT_EQ(parsed.query->body->kind, NodeKind::DataChange);

    auto insert = parse_one_query("WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x");
    ASSERT_NE(insert.query, nullptr) << insert.error;
    EXPECT_EQ(insert.query->body->kind, NodeKind::DataChange);
    EXPECT_EQ(root_select(insert.query), nullptr);

    auto merge = parse_one_query("with x as (select 1) merge into t using x on t.a = x.a");
    ASSERT_NE(merge.query, nullptr) << merge.error;
    EXPECT_EQ(merge.query->body->kind, NodeKind::DataChange);
}

}  // namespace
}  // namespace vesk::sql
