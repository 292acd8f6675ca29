// The one-node facts: which column a node names, whether it is a string literal, its numeric
// text, its constant value and its constant truth. Each row is the projection of a SELECT.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "query_facts_support.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::parse_one_query;

struct Case {
    std::string_view name;
    std::string_view expression;
    std::string_view expected;  // "none" when the function gives nothing
};

// Runs `fact` on the first projection item of SELECT <expression>.
template <typename Fact>
void check(const Case& row, Fact fact) {
    const std::string sql = "SELECT " + std::string(row.expression);
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
    EXPECT_EQ(fact(*root_select(*parsed.query)->projection[0].expr), row.expected) << row.name;
}

TEST(DirectColumn, NamesTheColumnThroughParentheses) {
    const Case cases[] = {
        {"an identifier as written", "Status", "Status"},
        {"qualifier lower-cased, column as written", "O.Status", "o.Status"},
        {"only the part before the last qualifies", "db.schema.t.col", "t.col"},
        {"quoted parts without their quotes", R"("Sch"."My Col")", "sch.My Col"},
        {"parentheses are looked through", "((o.status))", "o.status"},
        {"a call is no column", "LOWER(o.status)", "none"},
        {"a literal is no column", "'status'", "none"},
    };
    for (const Case& row : cases) {
        check(row, [](const sql::Node& node) {
            std::optional<ColumnFact> column = direct_column(node);
            return column ? testing::text_of(*column) : std::string("none");
        });
    }
}

TEST(DirectStringLiteral, TheSevenStringKindsWithTheirParentheses) {
    const Case cases[] = {
        {"single-quoted", "'a'", "'a'"},
        {"quote doubled inside", "'it''s'", "'it''s'"},
        {"three quotes are a single-quoted literal", "'''x'''", "'''x'''"},
        {"escaped", "E'a\\'b'", "E'a\\'b'"},
        {"Unicode", "U&'a'", "U&'a'"},
        {"national", "N'a'", "N'a'"},
        {"parentheses kept", "(('a'))", "(('a'))"},
        {"a double-quoted text is an identifier", "\"a\"", "none"},
        {"dollar-quoted is not a string literal", "$$a$$", "none"},
        {"hexadecimal is not a string literal", "X'0f'", "none"},
        {"a typed string is not a literal", "DATE '2024-01-01'", "none"},
        {"a literal inside a call is not direct", "LOWER('a')", "none"},
    };
    for (const Case& row : cases) {
        check(row,
              [](const sql::Node& node) { return direct_string_literal(node).value_or("none"); });
    }
}

TEST(NumericValue, NumbersAndUnaryMinusWithoutParentheses) {
    const Case cases[] = {
        {"a number as written", "01.50e3", "01.50e3"},
        {"unary minus", "- 7", "-7"},
        {"minus twice", "- -5", "--5"},
        {"parentheses are not looked through", "(5)", "none"},
        {"nor under a minus", "-(5)", "none"},
        {"unary plus", "+5", "none"},
        {"a string of digits", "'5'", "none"},
        {"minus over a column", "-x", "none"},
    };
    for (const Case& row : cases) {
        check(row, [](const sql::Node& node) { return numeric_value(node).value_or("none"); });
    }
}

TEST(StaticValue, NumbersAndBooleansThroughParenthesesAndMinus) {
    const Case cases[] = {
        {"a parenthesized number", "(5)", "number 5"},
        {"minus over parentheses", "-(7)", "number -7"},
        {"one minus per operator", "-(-(3))", "number --3"},
        {"TRUE in any letter case", "TrUe", "boolean true"},
        {"FALSE", "(FALSE)", "boolean false"},
        {"minus over a boolean", "-TRUE", "none"},
        {"NULL", "NULL", "none"},
        {"unary plus", "+1", "none"},
        {"a column", "x", "none"},
    };
    for (const Case& row : cases) {
        check(row, [](const sql::Node& node) -> std::string {
            std::optional<StaticValue> value = static_value(node);
            if (!value) {
                return "none";
            }
            if (const auto* number = std::get_if<StaticNumber>(&*value)) {
                return "number " + number->text;
            }
            return std::get<bool>(*value) ? "boolean true" : "boolean false";
        });
    }
}

TEST(StaticBoolean, ConstantConditions) {
    const Case cases[] = {
        {"TRUE", "TRUE", "true"},
        {"1 = 1", "1 = 1", "true"},
        {"2 > 1", "2 > 1", "true"},
        {"leading zeros read as one integer", "1 = 01", "true"},
        {"-1 < 0", "-1 < 0", "true"},
        {"AND with TRUE", "(1 = 1) AND TRUE", "true"},
        {"OR with a column", "x = 1 OR 1 = 1", "true"},
        {"NOT over parentheses", "NOT (1 = 2)", "true"},
        {"NOT FALSE", "NOT FALSE", "true"},
        {"parentheses", "(1 = 1)", "true"},
        {"identical texts", "1.5 = 1.5", "true"},
        {"== is =", "1 == 1", "true"},
        {"!= is <>", "1 != 2", "true"},
        {"booleans compared", "TRUE <> FALSE", "true"},
        {"minus zero is zero", "-0 = 0", "true"},
        {"IS NOT FALSE keeps", "(1 = 1) IS NOT FALSE", "true"},
        {"IS NOT TRUE negates", "FALSE IS NOT TRUE", "true"},
        {"1 = 2", "1 = 2", "false"},
        {"FALSE AND a column", "FALSE AND x = 1", "false"},
        {"IS FALSE negates", "TRUE IS FALSE", "false"},
        {"both sides false", "1 = 2 OR FALSE", "false"},
        {"a fraction against an integer", "1.0 = 1", "undetermined"},
        {"an exponent", "1e3 = 1000", "undetermined"},
        {"columns", "x = x", "undetermined"},
        {"other columns", "x = y", "undetermined"},
        {"an integer against a fraction", "1 = 1.0", "undetermined"},
        {"booleans are not ordered", "TRUE < FALSE", "undetermined"},
        {"a number against a boolean", "1 = TRUE", "undetermined"},
        {"two signs are not one integer", "- -5 = 5", "undetermined"},
        {"2^127 - 1 is read",
         "0170141183460469231731687303715884105727 = "
         "170141183460469231731687303715884105727",
         "true"},
        {"-2^127 is read",
         "-0170141183460469231731687303715884105728 < "
         "-170141183460469231731687303715884105727",
         "true"},
        {"2^127 is not read",
         "0170141183460469231731687303715884105728 = "
         "170141183460469231731687303715884105728",
         "undetermined"},
        {"41 digits", "1 < 10000000000000000000000000000000000000000", "undetermined"},
        {"NOT over a number", "NOT 1", "undetermined"},
        {"undetermined AND true", "x AND TRUE", "undetermined"},
        {"IS NULL", "1 IS NULL", "undetermined"},
        {"the null-safe operator", "1 <=> 1", "undetermined"},
        {"BETWEEN", "1 BETWEEN 0 AND 2", "undetermined"},
        {"IN", "1 IN (1)", "undetermined"},
        {"x = ANY", "1 = ANY (SELECT 1)", "undetermined"},
    };
    for (const Case& row : cases) {
        check(row, [](const sql::Node& node) -> std::string {
            switch (static_boolean(node)) {
                case Truth::True:
                    return "true";
                case Truth::False:
                    return "false";
                case Truth::Undetermined:
                    return "undetermined";
            }
            return "?";
        });
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
