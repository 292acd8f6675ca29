// The shapes of SELECT the structure checks share: no logic, reading one named table, a clean
// dependency import, and the dependency name of a FROM relation.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "query_facts_support.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::parse_one_query;

// A row of the boolean tables in this file: a row label, the SQL to parse and the expected
// outcome.
struct Case {
    std::string_view name;
    std::string_view sql;
    bool expected;
};

// carries_no_logic holds for a select list of plain columns (aliased or qualified) or a single
// wildcard, and nothing else. A literal, arithmetic, a parenthesized column or a wildcard next to
// another item makes it false. So does any WHERE, PREWHERE, HAVING, QUALIFY or GROUP BY, including
// GROUP BY ALL and the empty set (). DISTINCT, joins, ORDER BY and LIMIT are ignored.
TEST(CarriesNoLogic, PlainColumnsOrOneWildcard) {
    const Case cases[] = {
        {"a lone star", "SELECT * FROM b", true},
        {"a lone qualified star", "SELECT b.* FROM b", true},
        {"a lone f(x).*", "SELECT f(x).* FROM b", true},
        {"columns, aliased or not", "SELECT a, b.c AS d, s.b.e FROM b", true},
        {"DISTINCT, joins, ORDER BY and LIMIT are not looked at",
         "SELECT DISTINCT a FROM b JOIN c ON 1 = 1 ORDER BY a LIMIT 1", true},
        {"the empty grouping set is an expression", "SELECT a FROM b GROUP BY ()", false},
        {"a star next to a column", "SELECT *, a FROM b", false},
        {"two stars", "SELECT b.*, c.* FROM b, c", false},
        {"arithmetic", "SELECT a + 1 FROM b", false},
        {"a literal", "SELECT 'a' FROM b", false},
        {"a parenthesized column", "SELECT (a) FROM b", false},
        {"WHERE", "SELECT a FROM b WHERE a", false},
        {"PREWHERE", "SELECT a FROM b PREWHERE a", false},
        {"HAVING", "SELECT a FROM b HAVING a", false},
        {"QUALIFY", "SELECT a FROM b QUALIFY a", false},
        {"GROUP BY ALL", "SELECT a FROM b GROUP BY ALL", false},
        {"GROUP BY an expression", "SELECT a FROM b GROUP BY a", false},
    };
    for (const Case& row : cases) {
        auto parsed = parse_one_query(row.sql);
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        // Every row is a plain SELECT, so root_select is non-null here.
        EXPECT_EQ(carries_no_logic(*root_select(*parsed.query)), row.expected) << row.name;
    }
}

// The match is on one unqualified, unquoted table whose text equals the name exactly, letter case
// included. A quoted name fails because it is compared with its quotes, and a join, a second
// entry, arguments, a parenthesized body or a missing FROM all give null. The select list and
// WHERE are left to carries_no_logic.
TEST(SelectReadingOnly, OneTableNamedExactlyLikeTheCte) {
    const Case cases[] = {
        {"the name", "SELECT * FROM final", true},
        {"a table alias is ignored", "SELECT x.* FROM final AS x", true},
        {"logic is for carries_no_logic", "SELECT a + 1 FROM final WHERE a", true},
        {"another letter case", "SELECT * FROM Final", false},
        {"quoted: rendered with its quotes", "SELECT * FROM \"final\"", false},
        {"qualified", "SELECT * FROM s.final", false},
        {"with arguments", "SELECT * FROM final()", false},
        {"a join", "SELECT * FROM final JOIN b ON 1 = 1", false},
        {"two entries", "SELECT * FROM final, b", false},
        {"a parenthesized body", "(SELECT * FROM final)", false},
        {"no FROM", "SELECT 1", false},
    };
    for (const Case& row : cases) {
        auto parsed = parse_one_query(row.sql);
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        // The whole query is passed rather than its root_select, so the parenthesized-body row is
        // judged by select_reading_only itself.
        EXPECT_EQ(select_reading_only(*parsed.query, "final") != nullptr, row.expected) << row.name;
    }
}

// dependency_import accepts one FROM entry that is a __ref or __source call, whose name may be in
// any letter case, under a select list of plain or aliased columns or a single wildcard. WHERE,
// PREWHERE, ORDER BY, LIMIT, OFFSET, GROUP BY, a nested WITH, a join, a second entry, a derived
// column, a plain table or a parenthesized body each make it false. DISTINCT and FETCH FIRST do
// not.
TEST(DependencyImport, TheCleanImportShape) {
    const Case cases[] = {
        {"columns from one call", "SELECT id, name FROM __ref('orders')", true},
        {"a star from a source", "SELECT * FROM __source('raw', 'orders')", true},
        {"aliased and qualified columns", "SELECT o.id AS order_id FROM __ref('o') AS o", true},
        {"the name in any letter case", "SELECT * FROM __REF('o')", true},
        {"DISTINCT is not looked at", "SELECT DISTINCT id FROM __ref('o')", true},
        {"FETCH is not a LIMIT clause", "SELECT id FROM __ref('o') FETCH FIRST 1 ROWS ONLY", true},
        {"a wildcard next to other items", "SELECT *, id FROM __ref('o')", false},
        {"WHERE", "SELECT id FROM __ref('o') WHERE id > 1", false},
        {"PREWHERE", "SELECT id FROM __ref('o') FINAL PREWHERE id > 1", false},
        {"ORDER BY", "SELECT id FROM __ref('o') ORDER BY id", false},
        {"LIMIT", "SELECT id FROM __ref('o') LIMIT 10", false},
        {"OFFSET", "SELECT id FROM __ref('o') OFFSET 10", false},
        {"a nested WITH", "WITH x AS (SELECT 1) SELECT id FROM __ref('o')", false},
        {"a join", "SELECT a.id FROM __ref('a') JOIN __ref('b') ON a.id = b.id", false},
        {"two entries", "SELECT id FROM __ref('a'), __ref('b')", false},
        {"a derived column", "SELECT id + 1 FROM __ref('o')", false},
        {"GROUP BY", "SELECT id FROM __ref('o') GROUP BY id", false},
        {"a plain table", "SELECT id FROM orders", false},
        {"a parenthesized body", "(SELECT id FROM __ref('o'))", false},
    };
    for (const Case& row : cases) {
        auto parsed = parse_one_query(row.sql);
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        EXPECT_EQ(dependency_import(*parsed.query), row.expected) << row.name;
    }
}

// The name is returned lower-cased for an unqualified, unquoted call of __ref or __source in any
// case and with any number of arguments. A qualified call, a name in double quotes or backticks, a
// bare name with no call, a longer name or a derived table give no name.
TEST(DependencyName, ACallOfExactlyThatName) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"__ref('a')", "__ref"},     {"__SOURCE('raw', 'x')", "__source"},
        {"__ref()", "__ref"},        {"x.__ref('a')", "none"},
        {"\"__ref\"('a')", "none"},  {"`__ref`('a')", "none"},
        {"__ref", "none"},           {"__refs('a')", "none"},
        {"(SELECT 1) AS d", "none"},
    };
    for (const auto& [relation, expected] : cases) {
        // Each relation is wrapped in a full SELECT so that it parses as a FROM entry.
        const std::string sql = "SELECT * FROM " + std::string(relation);
        auto parsed = parse_one_query(sql);
        ASSERT_NE(parsed.query, nullptr) << relation << ": " << parsed.error;
        // from[0] is the only FROM entry in every row, and its relation node is what
        // dependency_name inspects.
        const sql::Node& node = *root_select(*parsed.query)->from[0].relation;
        // value_or turns an absent name into "none" so it can be compared like a present one.
        EXPECT_EQ(dependency_name(node).value_or("none"), expected) << relation;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
