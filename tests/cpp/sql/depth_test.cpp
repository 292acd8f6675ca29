// Hostile shapes: nesting right at the limit and one past it, far past it, and long flat
// chains that must neither nest nor overflow anything.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/small_stack.hpp"
#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

std::string repeat(std::string_view piece, int count) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// A text that nests `levels` deep, counting one level per entry into the query, expression or
// FROM relation grammar with the statement's query as level 1.
struct Nesting {
    std::string_view name;
    std::function<std::string(int levels)> text;
};

const Nesting kNestings[] = {
    // query 1, projection expression 2, then one per parenthesis
    {"parenthesized expressions",
     [](int levels) {
         return "SELECT " + repeat("(", levels - 2) + "1" + repeat(")", levels - 2);
     }},
    // query 1, projection expression 2, then one per prefix operator
    {"prefix operators", [](int levels) { return "SELECT " + repeat("- ", levels - 2) + "1"; }},
    // one query per CTE level, and the innermost projection expression
    {"CTEs inside CTEs",
     [](int levels) {
         return repeat("WITH c AS (", levels - 2) + "SELECT 1" + repeat(") SELECT 1", levels - 2);
     }},
    // one query per parenthesized query body, and the projection expression
    {"parenthesized queries",
     [](int levels) { return repeat("(", levels - 2) + "SELECT 1" + repeat(")", levels - 2); }},
    // a derived table is a relation and a query; one parenthesis makes the count odd
    {"derived tables",
     [](int levels) {
         const int tables = (levels - 2) / 2;
         const std::string inner = levels % 2 == 0 ? "SELECT 1" : "SELECT (1)";
         return repeat("SELECT * FROM (", tables) + inner + repeat(") AS d", tables);
     }},
    // a nested join is one relation level per parenthesis, inside query 1
    {"nested joins",
     [](int levels) {
         return "SELECT * FROM " + repeat("(", levels - 2) + "a" + repeat(" JOIN b)", levels - 2);
     }},
};

TEST(Depth, FiftyLevelsParseAndFiftyOneFail) {
    for (const Nesting& nesting : kNestings) {
        const std::string at_limit = nesting.text(max_nesting_depth);
        auto parsed = parse_sql(at_limit);
        EXPECT_TRUE(parsed.has_value())
            << nesting.name << ": " << (parsed ? "" : parsed.error().message);

        auto deeper = parse_sql(nesting.text(max_nesting_depth + 1));
        ASSERT_FALSE(deeper.has_value()) << nesting.name;
        EXPECT_TRUE(deeper.error().message.starts_with("nesting deeper than 50 levels at line 1, "))
            << nesting.name << ": " << deeper.error().message;
    }
}

// Parses `text` on a thread whose stack is only `stack_bytes` big; true when it parsed.
bool parses_on_small_stack(const std::string& text, std::size_t stack_bytes) {
    bool parsed = false;
    const bool ran = test_support::run_on_small_stack(stack_bytes, [&] {
        auto result = parse_sql(text);
        parsed = result.has_value() && !render(*result->statements()[0]).empty();
    });
    return ran && parsed;
}

TEST(Depth, TheDeepestAcceptedTextsNeedLittleStack) {
    // 64 KiB suffice in an optimised build; 1 MiB leaves room for sanitizer frames.
    for (const Nesting& nesting : kNestings) {
        EXPECT_TRUE(parses_on_small_stack(nesting.text(max_nesting_depth), 1 << 20))
            << nesting.name;
    }
}

TEST(Depth, TheMessageNamesTheFirstLevelTooDeep) {
    auto parsed = parse_sql(kNestings[0].text(51));
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().message, "nesting deeper than 50 levels at line 1, column 57");
}

TEST(Depth, FarTooDeepFailsCleanly) {
    const std::string shapes[] = {
        repeat("(", 100000),
        "SELECT " + repeat("(", 100000),
        "SELECT " + repeat("NOT ", 100000) + "x",
        "SELECT * FROM " + repeat("(", 100000),
        "SELECT CAST(x AS " + repeat("ARRAY<", 100000),
        "SELECT " + repeat("CASE WHEN ", 100000),
        "SELECT " + repeat("f(", 100000),
        "SELECT " + repeat("ARRAY[", 100000),
        repeat("WITH a AS (", 100000),
    };
    for (const std::string& text : shapes) {
        auto parsed = parse_sql(text);
        ASSERT_FALSE(parsed.has_value()) << text.substr(0, 30);
        EXPECT_TRUE(parsed.error().message.starts_with("nesting deeper than 50 levels"))
            << text.substr(0, 30) << ": " << parsed.error().message;
    }
}

TEST(Depth, LongFlatChainsParse) {
    const int terms = 10000;
    struct Chain {
        std::string_view name;
        std::string text;
    };
    const Chain chains[] = {
        {"plus", "SELECT " + repeat("a + ", terms - 1) + "a"},
        {"and", "SELECT * FROM t WHERE " + repeat("a = 1 AND ", terms - 1) + "b = 2"},
        {"or of comparisons", "SELECT * FROM t WHERE " + repeat("a < 1 OR ", terms - 1) + "TRUE"},
        {"concatenation", "SELECT " + repeat("'x' || ", terms - 1) + "'y'"},
        {"union all", repeat("SELECT 1 UNION ALL ", terms - 1) + "SELECT 1"},
        {"joins", "SELECT * FROM a" + repeat(" JOIN b ON a.x = b.x", terms)},
        {"in list", "SELECT * FROM t WHERE a IN (" + repeat("1, ", terms * 10) + "1)"},
        {"case arms", "SELECT CASE" + repeat(" WHEN a = 1 THEN 2", terms) + " END"},
        {"statements", repeat("SELECT 1;", terms)},
    };
    for (const Chain& chain : chains) {
        auto parsed = parse_sql(chain.text);
        EXPECT_TRUE(parsed.has_value())
            << chain.name << ": " << (parsed ? "" : parsed.error().message);
    }
}

TEST(Depth, DeepTreesRenderAndWalkWithoutRecursion) {
    const std::string chains[] = {
        repeat("SELECT 1 UNION ALL ", 20000) + "SELECT 1",
        "SELECT " + repeat("a + ", 20000) + "a",
        "SELECT * FROM t WHERE " + repeat("a = 1 AND ", 20000) + "TRUE",
    };
    for (const std::string& text : chains) {
        auto parsed = parse_sql(text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
        const std::string rendered = render(*parsed->statements()[0]);
        EXPECT_GT(rendered.size(), 20000u * 4);
        std::size_t visited = 0;
        walk(*parsed->statements()[0], [&](const Node&) {
            ++visited;
            return WalkControl::Continue;
        });
        EXPECT_GT(visited, 20000u);
    }
}

TEST(Depth, ChainsAreLeftDeep) {
    auto parsed = testing::parse_one_query(repeat("SELECT 1 UNION ALL ", 9999) + "SELECT 1");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    int depth = 0;
    const Node* body = parsed.query->body;
    while (const auto* operation = node_cast<SetOperation>(body)) {
        EXPECT_EQ(operation->right->kind, NodeKind::Select);
        body = operation->left;
        ++depth;
    }
    EXPECT_EQ(depth, 9999);
}

}  // namespace
}  // namespace vesk::sql
