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

// Projection items as "kind:text@line:column" joined by " | ".
std::string projection_shape(const Select& select) {
    std::string out;
    for (const SelectItem& item : select.projection) {
        if (!out.empty()) {
            out += " | ";
        }
        switch (item.kind) {
            case SelectItemKind::Expression:
                out += "expr:" + shape(item.expr);
                break;
            case SelectItemKind::Aliased:
                out += "aliased:" + shape(item.expr) + " as " + std::string(item.alias.text);
                break;
            case SelectItemKind::QualifiedWildcard:
                out += "qualified:" +
                       (item.expr != nullptr ? shape(item.expr) : name_text(item.qualifier)) + ".*";
                break;
            case SelectItemKind::Wildcard:
                out += "star";
                break;
        }
        if (item.kind == SelectItemKind::Wildcard ||
            item.kind == SelectItemKind::QualifiedWildcard) {
            out += "@" + std::to_string(item.star.line) + ":" + std::to_string(item.star.column);
        }
    }
    return out;
}

struct Case {
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

TEST(Select, ProjectionItems) {
    const Case cases[] = {
        {"the four item kinds", "SELECT a, b AS c, d e, t.*, *",
         "expr:a | aliased:b as c | aliased:d as e | qualified:t.*@1:26 | star@1:29"},
        {"qualified stars over names and expressions", "SELECT s.t.*, f(x).*, (r).*",
         "qualified:s.t.*@1:12 | qualified:f(x).*@1:20 | qualified:(paren r).*@1:27"},
        {"stars inside calls are not wildcards", "SELECT COUNT(*), COUNT(t.*) AS n",
         "expr:COUNT(*) | aliased:COUNT(t.*) as n"},
        {"non-reserved keywords as aliases", "SELECT 1 date, 2 AS value, 3 status, 4 AS from",
         "aliased:1 as date | aliased:2 as value | aliased:3 as status | aliased:4 as from"},
        {"clause keywords end an implicit alias", "SELECT a FROM t", "expr:a"},
        {"quoted aliases", "SELECT a \"Total Amount\", b AS `x`",
         "aliased:a as Total Amount | aliased:b as x"},
        {"a trailing comma before FROM", "SELECT a, b, FROM t", "expr:a | expr:b"},
        {"an empty projection", "SELECT FROM t", ""},
        {"star positions over lines", "SELECT\n  *,\n  t.*\nFROM t",
         "star@2:3 | qualified:t.*@3:5"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_one_query(c.input);
        ASSERT_NE(parsed.query, nullptr) << c.name << ": " << parsed.error;
        const Select* select = root_select(parsed.query);
        ASSERT_NE(select, nullptr) << c.name;
        EXPECT_EQ(projection_shape(*select), c.expected) << c.name;
    }
}

TEST(Select, WildcardOptions) {
    auto parsed = parse_one_query(
        "SELECT * EXCLUDE (a, b) REPLACE (a + 1 AS a) RENAME (c AS d), t.* EXCEPT (x) FROM t");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const Select* select = root_select(parsed.query);
    ASSERT_EQ(select->projection.size(), 2u);
    const WildcardOptions& star = select->projection[0].options;
    EXPECT_EQ(name_text(star.excluded), "a.b");
    EXPECT_FALSE(star.except_keyword);
    ASSERT_EQ(star.replaced.size(), 1u);
    EXPECT_EQ(shape(star.replaced[0].expr), "(+ a 1)");
    EXPECT_EQ(star.replaced[0].column.text, "a");
    ASSERT_EQ(star.renamed.size(), 1u);
    EXPECT_EQ(star.renamed[0].alias.text, "d");
    EXPECT_TRUE(select->projection[1].options.except_keyword);
    EXPECT_EQ(name_text(select->projection[1].options.excluded), "x");
}

TEST(Select, ClausesAndTheirFacts) {
    auto parsed = parse_one_query(
        "SELECT DISTINCT ON (a) a, b\n"
        "FROM t\n"
        "WHERE a > 1\n"
        "GROUP BY a, ROLLUP (b, c), GROUPING SETS ((a, b), a, ())\n"
        "HAVING COUNT(*) > 1\n"
        "QUALIFY ROW_NUMBER() OVER w = 1\n"
        "WINDOW w AS (PARTITION BY a ORDER BY b)");
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    const Select* select = root_select(parsed.query);
    EXPECT_EQ(select->position, (Position{1, 1}));
    EXPECT_EQ(select->quantifier, SelectQuantifier::DistinctOn);
    EXPECT_EQ(testing::shape_list(select->distinct_on), " a");
    EXPECT_EQ(shape(select->where), "(> a 1)");
    EXPECT_EQ(select->group_by.kind, GroupByKind::Expressions);
    EXPECT_EQ(testing::shape_list(select->group_by.items),
              " a ROLLUP(b, c) (grouping-sets (tuple a b) a (tuple))");
    EXPECT_EQ(shape(select->having), "(> COUNT(*) 1)");
    EXPECT_EQ(shape(select->qualify), "(= ROW_NUMBER() over w 1)");
    ASSERT_EQ(select->windows.size(), 1u);
    EXPECT_EQ(select->windows[0].name.text, "w");
    EXPECT_EQ(testing::shape_list(select->windows[0].spec->partition_by), " a");
}

TEST(Select, GroupByStates) {
    struct GroupCase {
        std::string_view input;
        GroupByKind kind;
        std::size_t items;
    };
    const GroupCase cases[] = {
        {"SELECT a FROM t", GroupByKind::None, 0},
        {"SELECT a FROM t GROUP BY ALL", GroupByKind::All, 0},
        {"SELECT a FROM t GROUP BY a, 2", GroupByKind::Expressions, 2},
        {"SELECT a FROM t GROUP BY CUBE (a, b)", GroupByKind::Expressions, 1},
        {"SELECT a FROM t GROUP BY a WITH ROLLUP", GroupByKind::Expressions, 1},
        {"SELECT a FROM t GROUP BY ()", GroupByKind::Expressions, 1},
    };
    for (const GroupCase& c : cases) {
        auto parsed = parse_one_query(c.input);
        ASSERT_NE(parsed.query, nullptr) << c.input << ": " << parsed.error;
        const Select* select = root_select(parsed.query);
        EXPECT_EQ(select->group_by.kind, c.kind) << c.input;
        EXPECT_EQ(select->group_by.items.size(), c.items) << c.input;
    }
}

TEST(Select, QuantifiersTopAndInto) {
    auto top = parse_one_query("SELECT TOP 10 PERCENT WITH TIES a FROM t");
    ASSERT_NE(top.query, nullptr) << top.error;
    EXPECT_EQ(shape(root_select(top.query)->top), "10");
    EXPECT_TRUE(root_select(top.query)->top_percent);
    EXPECT_TRUE(root_select(top.query)->top_with_ties);
    EXPECT_EQ(root_select(top.query)->projection.size(), 1u);

    auto into = parse_one_query(
        "SELECT ALL a INTO new_table FROM t WINDOW w AS (ORDER BY a) QUALIFY a = 1");
    ASSERT_NE(into.query, nullptr) << into.error;
    EXPECT_EQ(root_select(into.query)->quantifier, SelectQuantifier::All);
    ASSERT_TRUE(root_select(into.query)->into.has_value());
    EXPECT_EQ(name_text(*root_select(into.query)->into), "new_table");
    EXPECT_NE(root_select(into.query)->qualify, nullptr);
}

}  // namespace
}  // namespace vesk::sql
