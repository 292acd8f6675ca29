#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tree_shape.hpp"

namespace vesk::sql {
namespace {

// The statements of a text as "Q" (query) or the first word of another statement, joined by
// spaces; or the error message.
std::string statement_kinds(std::string_view text) {
    auto parsed = parse_sql(text);
    if (!parsed) {
        return "error: " + parsed.error().message;
    }
    std::string out;
    for (const Node* statement : parsed->statements()) {
        if (!out.empty()) {
            out += ' ';
        }
        if (statement->kind == NodeKind::Query) {
            out += 'Q';
        } else if (const auto* other = node_cast<OtherStatement>(statement)) {
            out += other->keyword;
        }
    }
    return out;
}

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

TEST(Statements, ListsAndKinds) {
    const Case cases[] = {
        {"empty text", "", ""},
        {"only comments and white space", "  -- a\n/* b */\n", ""},
        {"one query", "SELECT 1", "Q"},
        {"a trailing semicolon", "SELECT 1;", "Q"},
        {"stray semicolons", ";; SELECT 1 ;;", "Q"},
        {"two queries", "SELECT 1; SELECT 2", "Q Q"},
        {"every query start", "WITH x AS (SELECT 1) SELECT 1; VALUES (1); TABLE t; (SELECT 1)",
         "Q Q Q Q"},
        {"other statements by their first word",
         "INSERT INTO t VALUES (1); update t set a = 1; CREATE TABLE x (a INT); SET x = 1; "
         "USE db; SHOW TABLES; DESCRIBE t; EXPLAIN SELECT 1; CALL p(); COPY t FROM 's'; BEGIN; "
         "COMMIT; ROLLBACK; GRANT SELECT ON t TO r; MERGE INTO t USING s ON t.a = s.a; "
         "DROP TABLE t; ALTER TABLE t ADD COLUMN c INT; TRUNCATE t; DELETE FROM t",
         "INSERT update CREATE SET USE SHOW DESCRIBE EXPLAIN CALL COPY BEGIN COMMIT ROLLBACK "
         "GRANT MERGE DROP ALTER TRUNCATE DELETE"},
        {"a statement ends at a top-level semicolon only",
         "CREATE FUNCTION f() AS $$ SELECT 1; $$; INSERT INTO t VALUES ('a;b', (1;2)); SELECT 1",
         "CREATE INSERT Q"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statement_kinds(c.input), c.expected) << c.name;
    }
}

TEST(Statements, FailuresPinMessageAndPosition) {
    const Case cases[] = {
        {"a missing operand", "SELECT a\nFROM t\nWHERE (x = )",
         "expected an expression, found ')' at line 3, column 12"},
        {"a stray token", "SELECT 1 2",
         "expected end of statement, found '2' at line 1, column 10"},
        {"end of input", "SELECT * FROM",
         "expected a table name or '(', found end of input at line 1, column 14"},
        {"an unknown statement", "FOO bar",
         "expected a statement, found 'FOO' at line 1, column 1"},
        {"a statement that is not a word", ") SELECT",
         "expected a statement, found ')' at line 1, column 1"},
        {"CASE without WHEN", "SELECT CASE END", "expected WHEN, found 'END' at line 1, column 13"},
        {"a CTE without parentheses", "WITH a AS SELECT 1",
         "expected '(', found 'SELECT' at line 1, column 11"},
        {"a join keyword without JOIN", "SELECT * FROM a LEFT b",
         "expected JOIN, found 'b' at line 1, column 22"},
        {"an unclosed parenthesis", "SELECT (1 + 2",
         "expected ')', found end of input at line 1, column 14"},
        {"an unclosed quote", "SELECT 'abc\n", "unterminated string literal at line 1, column 8"},
        {"a reserved word as a column", "SELECT from FROM t",
         "expected a table name or '(', found 'FROM' at line 1, column 13"},
        {"long tokens are cut", "SELECT 1 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'",
         "expected end of statement, found ''aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...' at line "
         "1, column 10"},
        {"a line break ends the shown text", "SELECT 1 'a\nb'",
         "expected end of statement, found ''a...' at line 1, column 10"},
        {"IS without its test", "SELECT a IS 5",
         "expected NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM, found '5' at line 1, column 13"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_sql(c.input);
        ASSERT_FALSE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed.error().message, c.expected) << c.name;
    }
}

TEST(Statements, HostileBytesAreCarriedInLiteralsOrRejected) {
    using namespace std::string_view_literals;
    const std::string_view carried = "SELECT 'a\0b', '\xFF\xFE', \"x\0y\" FROM t"sv;
    auto parsed = parse_sql(carried);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(render(*parsed->statements()[0]), "SELECT 'a\0b', '\xFF\xFE', \"x\0y\" FROM t"sv);

    const Case rejected[] = {
        {"NUL between tokens", "SELECT 1\0"sv, "unexpected character U+0000 at line 1, column 9"},
        {"invalid UTF-8 between tokens", "SELECT \xFF", "invalid UTF-8 at line 1, column 8"},
        {"a lone surrogate encoding", "SELECT \xED\xA0\x80", "invalid UTF-8 at line 1, column 8"},
    };
    for (const Case& c : rejected) {
        auto failed = parse_sql(c.input);
        ASSERT_FALSE(failed.has_value()) << c.name;
        EXPECT_EQ(failed.error().message, c.expected) << c.name;
    }
}

TEST(Statements, ParsedSqlKeepsItsTreeWhenMoved) {
    auto parsed = parse_sql("SELECT a FROM t");
    ASSERT_TRUE(parsed.has_value());
    ParsedSql moved = std::move(parsed.value());
    const auto* query = node_cast<Query>(moved.statements()[0]);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(testing::shape(testing::root_select(query)->projection[0].expr), "a");
    EXPECT_EQ(moved.text(), "SELECT a FROM t");
}

}  // namespace
}  // namespace vesk::sql
