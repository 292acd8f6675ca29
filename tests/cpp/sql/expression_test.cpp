#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "sql/_helpers/parser.hpp"
#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

using testing::parse_one_query;
using testing::root_select;
using testing::shape;

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

// The shape of the first projection item of "SELECT <input>".
std::string expression_shape(std::string_view expression) {
    const std::string text = "SELECT " + std::string(expression);
    auto parsed = parse_one_query(text);
    if (parsed.query == nullptr) {
        return "error: " + parsed.error;
    }
    const Select* select = root_select(parsed.query);
    if (select == nullptr || select->projection.empty()) {
        return "error: no projection";
    }
    return shape(select->projection[0].expr);
}

TEST(PrecedenceTable, BindsInTheUsualSqlOrder) {
    using _helpers::Precedence;
    using _helpers::precedence_of;
    EXPECT_LT(precedence_of(BinaryOperator::Or), precedence_of(BinaryOperator::Xor));
    EXPECT_LT(precedence_of(BinaryOperator::Xor), precedence_of(BinaryOperator::And));
    EXPECT_LT(precedence_of(BinaryOperator::And), Precedence::Not);
    EXPECT_LT(Precedence::Not, precedence_of(BinaryOperator::Equal));
    EXPECT_EQ(precedence_of(BinaryOperator::Equal), Precedence::Comparison);
    EXPECT_EQ(precedence_of(BinaryOperator::NullSafeEqual), Precedence::Comparison);
    EXPECT_LT(precedence_of(BinaryOperator::Equal), precedence_of(BinaryOperator::Concat));
    EXPECT_EQ(precedence_of(BinaryOperator::Concat), precedence_of(BinaryOperator::BitwiseAnd));
    EXPECT_LT(precedence_of(BinaryOperator::Concat), precedence_of(BinaryOperator::Plus));
    EXPECT_EQ(precedence_of(BinaryOperator::Plus), precedence_of(BinaryOperator::Minus));
    EXPECT_LT(precedence_of(BinaryOperator::Minus), precedence_of(BinaryOperator::Multiply));
    EXPECT_EQ(precedence_of(BinaryOperator::Multiply), precedence_of(BinaryOperator::Modulo));
    EXPECT_LT(precedence_of(BinaryOperator::Divide), Precedence::Unary);
    EXPECT_LT(Precedence::Unary, Precedence::Postfix);
}

TEST(Expressions, PrecedenceAndAssociativity) {
    const Case cases[] = {
        {"multiplication first", "a + b * c", "(+ a (* b c))"},
        {"left associative", "a - b - c", "(- (- a b) c)"},
        {"AND before OR", "a OR b AND c", "(OR a (AND b c))"},
        {"XOR between", "a OR b XOR c AND d", "(OR a (XOR b (AND c d)))"},
        {"NOT over a comparison", "NOT a = b AND c", "(AND (NOT (= a b)) c)"},
        {"comparison over concatenation", "a || b = c", "(= (|| a b) c)"},
        {"bitwise below additive", "a & b + c", "(& a (+ b c))"},
        {"unary minus binds tightest", "-a * b", "(* (- a) b)"},
        {"cast binds tighter than minus", "-a::INT", "(- (:: a INT))"},
        {"parentheses are kept", "(a + b) * c", "(* (paren (+ a b)) c)"},
        {"!= is <> and == is =", "a != b OR c == d", "(OR (<> a b) (= c d))"},
        {"null-safe equality", "a <=> b", "(<=> a b)"},
        {"IS after arithmetic", "a + 1 IS NULL", "(is-null (+ a 1))"},
        {"BETWEEN bounds stop at AND", "x BETWEEN 1 AND 2 AND y", "(AND (between x 1 2) y)"},
        {"nested unary minus", "- -5", "(- (- 5))"},
        {"minus literal is an operator", "-5", "(- 5)"},
        {"JSON operators", "j -> 'a' ->> 'b'", "(->> (-> j 'a') 'b')"},
        {"AT TIME ZONE is postfix", "a + ts AT TIME ZONE 'UTC'", "(+ a (at-time-zone ts 'UTC'))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expression_shape(c.input), c.expected) << c.name;
    }
}

TEST(Expressions, PredicateForms) {
    const Case cases[] = {
        {"IS forms", "a IS NOT TRUE", "(is-not-true a)"},
        {"IS FALSE", "a IS FALSE", "(is-false a)"},
        {"IS UNKNOWN", "a IS UNKNOWN", "(is-unknown a)"},
        {"IS DISTINCT FROM", "a IS NOT DISTINCT FROM b", "(is-not-distinct-from a b)"},
        {"NOT BETWEEN", "a NOT BETWEEN 1 AND 2", "(not-between a 1 2)"},
        {"IN list", "a IN (1, 2)", "(in a 1 2)"},
        {"NOT IN subquery", "a NOT IN (SELECT b FROM t)", "(not-in a query)"},
        {"IN UNNEST", "a IN UNNEST(arr)", "(in-unnest a arr)"},
        {"LIKE with ESCAPE", R"(a LIKE 'a\_b' ESCAPE '\')", R"((like a 'a\_b' escape '\'))"},
        {"NOT ILIKE", "a NOT ILIKE 'x%'", "(not-ilike a 'x%')"},
        {"SIMILAR TO", "a SIMILAR TO 'x'", "(similar-to a 'x')"},
        {"RLIKE and REGEXP", "a RLIKE 'x' OR a REGEXP 'y'", "(OR (rlike a 'x') (regexp a 'y'))"},
        {"LIKE ANY", "a LIKE ANY ('x%', 'y%')", "(like-any a (tuple 'x%' 'y%'))"},
        {"= ANY subquery", "a = ANY (SELECT b FROM t)", "(=-any a (subquery))"},
        {"< ALL array", "a < ALL (ARRAY[1, 2])", "(<-all a (paren (array 1 2)))"},
        {"EXISTS", "NOT EXISTS (SELECT 1)", "(NOT (exists query))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expression_shape(c.input), c.expected) << c.name;
    }
}

TEST(Expressions, PrimaryForms) {
    const Case cases[] = {
        {"compound identifier", "db.schema.t.col", "db.schema.t.col"},
        {"quoted parts keep their quotes", R"("My Table"."a""b")", R"("My Table"."a"b")"},
        {"literals keep their text", "E'a\\'b'", "E'a\\'b'"},
        {"placeholders", ":name + $1 + ?", "(+ (+ :name $1) ?)"},
        {"CASE without operand", "CASE WHEN a = 1 THEN 'x' ELSE 'y' END",
         "(case (when (= a 1) 'x') (else 'y'))"},
        {"CASE with operand", "CASE status WHEN 'a' THEN 1 END", "(case status (when 'a' 1))"},
        {"CAST with precision", "CAST(a AS DECIMAL(10, 2))", "(cast a DECIMAL(10,2))"},
        {"TRY_CAST and SAFE_CAST", "TRY_CAST(a AS INT) + SAFE_CAST(b AS INT64)",
         "(+ (try-cast a INT) (safe-cast b INT64))"},
        {"multi-word types", "a::DOUBLE PRECISION", "(:: a DOUBLE PRECISION)"},
        {"time zone types", "CAST(a AS TIMESTAMP WITH TIME ZONE)",
         "(cast a TIMESTAMP WITH TIME ZONE)"},
        {"nested angle types", "a::ARRAY<STRUCT<x INT, y ARRAY<STRING>>>",
         "(:: a ARRAY<STRUCT<x INT,y ARRAY<STRING>>>)"},
        {"array type suffix", "a::INT[]", "(:: a INT[])"},
        {"typed strings", "DATE '2024-01-01'", "(typed DATE '2024-01-01')"},
        {"interval with unit", "interval '90' day", "(interval '90' day)"},
        {"interval with number", "INTERVAL 3 DAY", "(interval 3 DAY)"},
        {"interval range", "INTERVAL '1-2' YEAR TO MONTH", "(interval '1-2' YEAR to MONTH)"},
        {"interval without unit", "INTERVAL '1 day'", "(interval '1 day')"},
        {"EXTRACT", "EXTRACT(YEAR FROM d)", "(extract YEAR d)"},
        {"SUBSTRING FROM FOR", "SUBSTRING(s FROM 1 FOR 2)", "(substring s 1 2)"},
        {"SUBSTRING with commas is a call", "SUBSTRING(s, 1, 2)", "SUBSTRING(s, 1, 2)"},
        {"TRIM BOTH", "TRIM(BOTH 'x' FROM s)", "(trim both 'x' s)"},
        {"TRIM with one argument is a call", "TRIM(s)", "TRIM(s)"},
        {"POSITION IN", "POSITION('a' IN s)", "(position 'a' s)"},
        {"functions named like keywords", "LEFT(a, 1) || REPLACE(a, 'b', 'c') || IF(a, 1, 2)",
         "(|| (|| LEFT(a, 1) REPLACE(a, 'b', 'c')) IF(a, 1, 2))"},
        {"niladic calls", "CURRENT_DATE + current_timestamp", "(+ CURRENT_DATE current_timestamp)"},
        {"niladic name with parentheses", "CURRENT_TIMESTAMP(3)", "CURRENT_TIMESTAMP(3)"},
        {"star arguments", "COUNT(*) + COUNT(t.*)", "(+ COUNT(*) COUNT(t.*))"},
        {"DISTINCT and qualified names", "s.fn(DISTINCT a)", "s.fn(distinct a)"},
        {"named arguments", "f(a => 1, b := 2)", "f(a => 1, b := 2)"},
        {"ORDER BY inside a call", "ARRAY_AGG(x ORDER BY y)", "ARRAY_AGG(x order-by y)"},
        {"FILTER", "SUM(x) FILTER (WHERE y > 0)", "SUM(x) filter (> y 0)"},
        {"WITHIN GROUP", "PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY x)",
         "PERCENTILE_CONT(0.5) within-group"},
        {"OVER with frame",
         "SUM(x) OVER (PARTITION BY a ORDER BY b ROWS BETWEEN 1 PRECEDING AND CURRENT ROW)",
         "SUM(x) over partition-by a order-by b frame"},
        {"IGNORE NULLS after the call", "LAG(x) IGNORE NULLS OVER w", "LAG(x) ignore-nulls over w"},
        {"scalar subquery", "(SELECT MAX(y) FROM t)", "(subquery)"},
        {"a subquery as an operand", "((SELECT 1) + 1)", "(paren (+ (subquery) 1))"},
        {"a set operation in parentheses", "((SELECT 1) UNION (SELECT 2))", "(subquery)"},
        {"subqueries in a list", "a IN ((SELECT 1), 2)", "(in a (subquery) 2)"},
        {"arrays", "ARRAY[1, 2] || [3]", "(|| (array 1 2) (brackets 3))"},
        {"array subquery", "ARRAY(SELECT 1)", "(array query)"},
        {"subscripts and slices", "a[1] + b[1:2] + c[:n]",
         "(+ (+ (subscript a 1) (slice b 1 2)) (slice c null n))"},
        {"tuples and ROW", "(1, 2) = ROW(a, b)", "(= (tuple 1 2) (row a b))"},
        {"field access on a value", "(x).field + f(x).g",
         "(+ (field (paren x) field) (field f(x) g))"},
        {"semi-structured access", "v:customer.name::STRING",
         "(:: (json v :customer .name) STRING)"},
        {"semi-structured index", "v:items[0].price", "(json v :items [0] .price)"},
        {"a colon in brackets ends a slice bound", "a[-x:y]", "(slice a (- x) y)"},
        {"a colon inside a call within brackets is a path", "a[f(v:k)]",
         "(subscript a f((json v :k)))"},
        {"COLLATE", "a COLLATE \"C\"", "(collate a \"C\")"},
        {"non-reserved keywords are names", "date + year + status + first",
         "(+ (+ (+ date year) status) first)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expression_shape(c.input), c.expected) << c.name;
    }
}

TEST(Expressions, StartPositions) {
    // Each expression starts at its first token; a binary operation where its left operand does.
    auto parsed =
        parse_one_query("SELECT\n  (a + b) * c,\n  x  =  y,\n  -z, f(1), CAST(q AS INT), 'k' || v");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const Select* select = root_select(parsed.query);
    ASSERT_EQ(select->projection.size(), 6u);
    struct Expected {
        std::uint32_t line;
        std::uint32_t column;
    };
    const Expected expected[] = {{2, 3}, {3, 3}, {4, 3}, {4, 7}, {4, 13}, {4, 29}};
    for (std::size_t i = 0; i < select->projection.size(); ++i) {
        EXPECT_EQ(select->projection[i].expr->position,
                  (Position{expected[i].line, expected[i].column}))
            << i;
    }
    const auto* product = node_cast<BinaryOperation>(select->projection[0].expr);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->right->position, (Position{2, 13}));
}

TEST(Expressions, LiteralKinds) {
    struct LiteralCase {
        std::string_view input;
        LiteralKind kind;
        bool string;
    };
    const LiteralCase cases[] = {
        {"1.5e3", LiteralKind::Number, false},       {"'a''b'", LiteralKind::SingleQuoted, true},
        {"E'x'", LiteralKind::Escaped, true},        {"U&'x'", LiteralKind::Unicode, true},
        {"N'x'", LiteralKind::National, true},       {"X'0F'", LiteralKind::Hex, false},
        {"B'01'", LiteralKind::Bit, false},          {"R'\\d'", LiteralKind::Raw, false},
        {"$$x$$", LiteralKind::DollarQuoted, false}, {"TRUE", LiteralKind::Boolean, false},
        {"null", LiteralKind::Null, false},          {"?", LiteralKind::Placeholder, false},
    };
    for (const LiteralCase& c : cases) {
        auto parsed = parse_one_query("SELECT " + std::string(c.input));
        ASSERT_NE(parsed.query, nullptr) << c.input << ": " << parsed.error;
        const auto* literal = node_cast<Literal>(root_select(parsed.query)->projection[0].expr);
        ASSERT_NE(literal, nullptr) << c.input;
        EXPECT_EQ(literal->literal_kind, c.kind) << c.input;
        EXPECT_EQ(literal->text, c.input);
        EXPECT_EQ(is_string_literal(literal->literal_kind), c.string) << c.input;
    }
}

}  // namespace
}  // namespace vesk::sql
