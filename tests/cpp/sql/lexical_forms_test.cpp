// Lexical forms of the warehouses read into the usual tree: "#" comments beside the "#"
// operators and names, BigQuery's raw, byte and triple-quoted strings, names that begin with
// digits, and string literals continued on the next line.
#include <gtest/gtest.h>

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
using testing::parse_one_query;
using testing::root_select;

TEST(LexicalForms, ParseIntoKnownKindsAndRenderToAFixedPoint) {
    const FormCase cases[] = {
        {"# comments at the top, on their own line and after an operand",
         "#standardSQL\nselect a, # the key\n  b\nfrom t\n# active only\nwhere c = 1 # done",
         "Identifier:a Identifier:b BinaryOperation Identifier:c Literal:1",
         "SELECT a, b FROM t WHERE c = 1"},
        {"JSON path operators stay operators", "select j #> '{a}', j #>>'{b}' from t",
         "BinaryOperation Identifier:j Literal:'{a}' BinaryOperation Identifier:j Literal:'{b}'",
         "SELECT j #> '{a}', j #>> '{b}' FROM t"},
        {"JSON path operators glued to the name before them",
         "select payload#>>'{a}', payload#>'{a}' from t",
         "BinaryOperation Identifier:payload Literal:'{a}' BinaryOperation Identifier:payload "
         "Literal:'{a}'",
         "SELECT payload #>> '{a}', payload #> '{a}' FROM t"},
        {"temporary tables stay names", "select x from #tmp join ##g on #tmp.id = ##g.id",
         "Identifier:x BinaryOperation CompoundIdentifier:#tmp.id CompoundIdentifier:##g.id",
         "SELECT x FROM #tmp JOIN ##g ON #tmp.id = ##g.id"},
        {"raw strings as call arguments",
         R"(select regexp_contains(c, r"^(.*cp.*|ppc)$"), regexp_extract(u, R'\?q=(\w+)') from t)",
         R"(Function Identifier:c Literal:r"^(.*cp.*|ppc)$" Function Identifier:u Literal:R'\?q=(\w+)')",
         R"(SELECT regexp_contains(c, r"^(.*cp.*|ppc)$"), regexp_extract(u, R'\?q=(\w+)') FROM t)"},
        {"byte and raw byte strings", R"(select b"ab\"c" as b1, rb'\x00' as b2, Br"q")",
         R"(Literal:b"ab\"c" Literal:rb'\x00' Literal:Br"q")",
         R"(SELECT b"ab\"c" AS b1, rb'\x00' AS b2, Br"q")"},
        {"names led by digits", "select 1688_price, t.3d_views as 7day_views from 2023_sales t",
         "Identifier:1688_price CompoundIdentifier:t.3d_views",
         "SELECT 1688_price, t.3d_views AS 7day_views FROM 2023_sales AS t"},
        {"names led by digits after a name that ends in one and after a reserved word",
         "select t1.3d_views, x2.y, order.1688_price from s1.2023_sales",
         "CompoundIdentifier:t1.3d_views CompoundIdentifier:x2.y "
         "CompoundIdentifier:order.1688_price",
         "SELECT t1.3d_views, x2.y, order.1688_price FROM s1.2023_sales"},
        {"tuple elements and numbers beside them", "select t.1, t.1.2, 1e5, t.2nd from t",
         "FieldAccess Identifier:t FieldAccess FieldAccess Identifier:t Literal:1e5 "
         "CompoundIdentifier:t.2nd",
         "SELECT t.1, t.1.2, 1e5, t.2nd FROM t"},
        {"a literal continued on the next line", "select 'one '\n       'literal' as s from t",
         "Literal:'one '\n       'literal'", "SELECT 'one '\n       'literal' AS s FROM t"},
        {"triple-quoted strings with quotes and line breaks",
         "select '''it's''' as a, r\042\042\042x\n\\d\042\042\042 as b, b'''\\''' ''' as c from t",
         "Literal:'''it's''' Literal:r\042\042\042x\n\\d\042\042\042 Literal:b'''\\''' '''",
         "SELECT '''it's''' AS a, r\042\042\042x\n\\d\042\042\042 AS b, b'''\\''' ''' AS c FROM t"},
        {"a continued literal in a comparison", "select x from t where y in ('a'\n'b', 'c')",
         "Identifier:x InList Identifier:y Literal:'a'\n'b' Literal:'c'",
         "SELECT x FROM t WHERE y IN ('a'\n'b', 'c')"},
        // Read alone without escapes, 'a\' -- ' would end at \' and comment out the rest of
        // the line, so its rendering doubles the hidden quotes; the literals keep their text.
        {"an escaped quote before a comment opener",
         "select 'a\\' -- ' as s\nfrom t where y = 'it\\'s'",
         "Literal:'a\\' -- ' BinaryOperation Identifier:y Literal:'it\\'s'",
         "SELECT 'a'' -- ' AS s FROM t WHERE y = 'it''s'"},
        {"escaped quotes before # in a national string and after a backslash",
         "select n'\\\\\\'#', 'x' from t\nwhere y = 'it\\'s'",
         "Literal:n'\\\\\\'#' Literal:'x' BinaryOperation Identifier:y Literal:'it\\'s'",
         "SELECT n'\\\\''#', 'x' FROM t WHERE y = 'it''s'"},
        {"an escaped quote after a doubled quote that opens the literal",
         "select '''\\' -- ' as s\nfrom t where y = 'it\\'s'",
         "Literal:'''\\' -- ' BinaryOperation Identifier:y Literal:'it\\'s'",
         "SELECT ''''' -- ' AS s FROM t WHERE y = 'it''s'"},
        // Read as a triple-quoted string, '''a\'''''' would end two quotes early: it opens with
        // a doubled quote, and read alone without escapes its rendering would pair the quotes
        // after it otherwise, up to a "#" that starts a comment.
        {"an escaped quote in a literal opening with a doubled quote and closing with three",
         "select '''a\\'''''' as x # it's!\n, 'b #''' as y", "Literal:'''a\\'''''' Literal:'b #'''",
         "SELECT '''a''''''' AS x, 'b #''' AS y"},
        {"an escaped quote in a literal read so that may be a triple-quoted string",
         "select '''a\\'''' as x # it's!\n, 'b #''' as y", "Literal:'''a\\'''' Literal:'b #'''",
         "SELECT '''a''''' AS x, 'b #''' AS y"},
        {"a triple-quoted string keeps its escaped quote",
         "select '''it\\'s''' as a, '''c'd''' from t", "Literal:'''it\\'s''' Literal:'''c'd'''",
         "SELECT '''it\\'s''' AS a, '''c'd''' FROM t"},
        {"a triple-quoted string keeps its escaped quote, continued on the next line",
         "select '''it\\'s'''\n'x''' as b, '''c'd''' from t",
         "Literal:'''it\\'s'''\n'x''' Literal:'''c'd'''",
         "SELECT '''it\\'s'''\n'x''' AS b, '''c'd''' FROM t"},
        {"an escaped quote beside a bracket name",
         "select [a b] as c, 'a\\' -- ' as s\nfrom t where y = 'it\\'s'",
         "Identifier:a b Literal:'a\\' -- ' BinaryOperation Identifier:y Literal:'it\\'s'",
         "SELECT [a b] AS c, 'a'' -- ' AS s FROM t WHERE y = 'it''s'"},
        {"an escaped quote beside a triple-quoted string",
         "select '''it's''' as c, 'a\\' -- ' as s\nfrom t where y = 'it\\'s'",
         "Literal:'''it's''' Literal:'a\\' -- ' BinaryOperation Identifier:y Literal:'it\\'s'",
         "SELECT '''it's''' AS c, 'a'' -- ' AS s FROM t WHERE y = 'it''s'"},
    };
    expect_forms(cases);
}

// Where a text is read the old way, and what fails.
TEST(LexicalForms, KeptReadingsAndFailures) {
    const FormCase kept[] = {
        {"a name glued to # stays an alias", "select a #b from t", "Identifier:a",
         "SELECT a AS #b FROM t"},
        {"a plain double-quoted text stays a name", R"(select "a" from t)", "Identifier:a",
         R"(SELECT "a" FROM t)"},
        {"three quotes that parse as doubled quotes stay so",
         "select '''a''', \042\042\042b\042\042\042 from t", "Literal:'''a''' Identifier:\"b\"",
         "SELECT '''a''', \042\042\042b\042\042\042 FROM t"},
        {"doubled quotes stay one literal", "select '''' || x || '''' from t",
         "BinaryOperation BinaryOperation Literal:'''' Identifier:x Literal:''''",
         "SELECT '''' || x || '''' FROM t"},
    };
    expect_forms(kept);
    const FailCase failures[] = {
        {"Postgres's #- is not read", "select j #- '{a}' from t",
         "expected end of statement, found '#-' at line 1, column 10"},
        {"#- glued to a name is the operator, not read", "select j#-'{a}' from t",
         "expected end of statement, found '#-' at line 1, column 9"},
        {"a number with a type letter", "select 100L from t",
         "invalid number literal '100L' at line 1, column 8"},
        {"an unterminated triple-quoted string keeps the first message", "select '''it''s",
         "unterminated string literal at line 1, column 8"},
        {"strings side by side on one line", "select 'a' 'b'",
         "expected end of statement, found ''b'' at line 1, column 12"},
    };
    expect_failures(failures);
}

TEST(LexicalForms, PositionsAfterTheNewForms) {
    auto parsed =
        parse_one_query("# header\nselect 'a'\n  'b' as s, 3d_x,\n  r\"x\" # tail\n  as r from t");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const Select* select = root_select(parsed.query);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->position, (Position{2, 1}));
    ASSERT_EQ(select->projection.size(), 3u);
    EXPECT_EQ(select->projection[0].expr->position, (Position{2, 8}));
    EXPECT_EQ(select->projection[0].alias.position, (Position{3, 10}));
    EXPECT_EQ(select->projection[1].expr->position, (Position{3, 13}));
    EXPECT_EQ(select->projection[2].expr->position, (Position{4, 3}));
    EXPECT_EQ(select->projection[2].alias.position, (Position{5, 6}));
}

}  // namespace
}  // namespace vesk::sql
