// The split of a model's top-level CTEs into dependency imports and logical CTEs, and the
// source side that clean source imports give the SELECTs reading them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "query_facts_support.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::Case;
using testing::parse_one_query;
using testing::text_of;

// Maps each enumerator to its name for the expected texts; the "?" after the switch is reached
// only by a value outside the three named enumerators.
std::string text_of(ImportRejection rejection) {
    switch (rejection) {
        case ImportRejection::MultipleDependencies:
            return "MultipleDependencies";
        case ImportRejection::AfterLogical:
            return "AfterLogical";
        case ImportRejection::NotPlainImport:
            return "NotPlainImport";
    }
    return "?";
}

// "calls[...]" then each CTE as "name@position logical|dependency[calls]{rejections} clean".
std::string describe(std::string_view sql) {
    // When parsing fails, the row's text becomes "error: " plus the parser's message, so the
    // failing row's mismatch shows why it did not parse.
    auto parsed = parse_one_query(sql);
    if (parsed.query == nullptr) {
        return "error: " + parsed.error;
    }
    // The default rendering is checked against CteRendering::Every on the next line, so every row
    // of both tables also tests that the narrower rendering classifies the same.
    const ModelClassification model = classify_model(*parsed.query, sql);
    // Rendering only the CTEs that mention a dependency name loses no call.
    EXPECT_EQ(model, classify_model(*parsed.query, sql, CteRendering::Every)) << sql;
    // Model calls keep the raw spelling and include names written in comments, e.g. "__ref( 'a' )"
    // and "__ref('gone')". CTE calls come from the rendering, e.g. "__ref('a')".
    std::string out = "calls[" + testing::joined(model.calls, ", ") + "]";
    for (const CteClassification& cte : model.ctes) {
        // Positions are 1-based line:column. In "WITH o AS" the name follows five characters, so
        // it prints "o@1:6". A quoted name prints without its quotes, at its opening quote.
        out += " | " + cte.name + "@" + text_of(cte.position);
        // Only a DependencyCte carries calls and rejections; any other alternative of the variant
        // is printed as "logical".
        if (const auto* dependency = std::get_if<DependencyCte>(&cte.kind)) {
            std::vector<std::string> rejections;
            // Rejections print in the order the classification holds them; the rows expect
            // MultipleDependencies, then AfterLogical, then NotPlainImport.
            for (ImportRejection rejection : dependency->rejections) {
                rejections.push_back(text_of(rejection));
            }
            // Rejections are joined with the default single space; an import with none prints
            // "{}".
            out += " dependency[" + testing::joined(dependency->calls, ", ") + "]{" +
                   testing::joined(rejections) + "}";
        } else {
            out += " logical";
        }
        // "clean" is independent of the rejection list. An import behind a logical CTE keeps
        // "{AfterLogical} clean", while WHERE, PREWHERE, ORDER BY, LIMIT, OFFSET or a second
        // dependency drop "clean". DISTINCT alone does not drop it.
        out += cte.clean_import ? " clean" : "";
    }
    return out;
}

// A call inside a nested WITH counts for the enclosing top-level CTE. Because that CTE is no plain
// import, it is rejected as NotPlainImport.
TEST(ClassifyModel, ImportsAndLogicalCtes) {
    const Case cases[] = {
        {"a clean import", "WITH o AS (SELECT id, name FROM __ref('orders')) SELECT * FROM o",
         "calls[__ref('orders')] | o@1:6 dependency[__ref('orders')]{} clean"},
        {"a WHERE is transformation logic",
         "WITH o AS (SELECT id FROM __ref('orders') WHERE id > 0) SELECT * FROM o",
         "calls[__ref('orders')] | o@1:6 dependency[__ref('orders')]{NotPlainImport}"},
        {"so is a PREWHERE",
         "WITH o AS (SELECT id FROM __ref('orders') PREWHERE id > 0) SELECT * FROM o",
         "calls[__ref('orders')] | o@1:6 dependency[__ref('orders')]{NotPlainImport}"},
        {"two dependencies through a join",
         "WITH o AS (SELECT a.id FROM __ref('a') a JOIN __ref('b') b ON a.id = b.id) "
         "SELECT * FROM o",
         "calls[__ref('a'), __ref('b')] | o@1:6 dependency[__ref('a'), __ref('b')]"
         "{MultipleDependencies NotPlainImport}"},
        {"a clean import after a logical CTE",
         "WITH l AS (SELECT 1 AS x), o AS (SELECT * FROM __ref('o')) SELECT * FROM o",
         "calls[__ref('o')] | l@1:6 logical | o@1:28 dependency[__ref('o')]{AfterLogical} clean"},
        {"all three rejections",
         "WITH l AS (SELECT 1 AS x), o AS (SELECT * FROM __ref('a'), __ref('b')) SELECT 1",
         "calls[__ref('a'), __ref('b')] | l@1:6 logical | o@1:28 dependency[__ref('a'), "
         "__ref('b')]{MultipleDependencies AfterLogical NotPlainImport}"},
        {"model calls from the raw text, CTE calls from the rendering",
         "WITH a AS (SELECT * FROM __ref( 'a' )), s AS (SELECT * FROM __source('raw','x'))\n"
         "SELECT * FROM s -- __ref('gone')",
         "calls[__ref( 'a' ), __source('raw','x'), __ref('gone')] | a@1:6 dependency[__ref('a')]{} "
         "clean | s@1:41 dependency[__source('raw', 'x')]{} clean"},
        {"a call in a nested CTE counts for its top-level CTE",
         "WITH c AS (WITH i AS (SELECT * FROM __ref('a')) SELECT * FROM i) SELECT * FROM c",
         "calls[__ref('a')] | c@1:6 dependency[__ref('a')]{NotPlainImport}"},
        {"ORDER BY in an import", "WITH o AS (SELECT * FROM __ref('o') ORDER BY 1) SELECT 1",
         "calls[__ref('o')] | o@1:6 dependency[__ref('o')]{NotPlainImport}"},
        {"LIMIT in an import", "WITH o AS (SELECT * FROM __ref('o') LIMIT 5) SELECT 1",
         "calls[__ref('o')] | o@1:6 dependency[__ref('o')]{NotPlainImport}"},
        {"OFFSET in an import", "WITH o AS (SELECT * FROM __ref('o') OFFSET 5) SELECT 1",
         "calls[__ref('o')] | o@1:6 dependency[__ref('o')]{NotPlainImport}"},
        {"DISTINCT in an import", "WITH o AS (SELECT DISTINCT * FROM __ref('o')) SELECT 1",
         "calls[__ref('o')] | o@1:6 dependency[__ref('o')]{} clean"},
        {"a quoted alias without its quotes, at its opening quote",
         "WITH \"My Cte\" AS (SELECT * FROM orders) SELECT 1", "calls[] | My Cte@1:6 logical"},
        {"no WITH: no CTEs, calls from the text", "SELECT * FROM __ref('a')", "calls[__ref('a')]"},
    };
    // EXPECT lets every row run after a failure, and the row name identifies which one differed.
    for (const Case& row : cases) {
        EXPECT_EQ(describe(row.sql), row.expected) << row.name;
    }
}

// Only CTEs whose lines mention "__ref" or "__source" are rendered; each row's classification
// is also checked against rendering every CTE.
TEST(ClassifyModel, CallsFoundWhereverTheNameIsWritten) {
    // A CTE opening a new line gets column 1, e.g. "b@2:1". A name split by a comment before its
    // parenthesis is missing from the model's raw-text calls but appears in the rendered CTE's
    // calls. "my__refs" yields no call.
    const Case cases[] = {
        {"a comment between name and parenthesis: a call only once rendered",
         "WITH a AS (SELECT * FROM __ref /* x */ ('a')) SELECT 1",
         "calls[] | a@1:6 dependency[__ref('a')]{} clean"},
        {"any letter case, the call lower-cased",
         "WITH a AS (SELECT 1 AS x),\nb AS (SELECT * FROM __SoUrCe('r', 't')) SELECT 1",
         "calls[__source('r', 't')] | a@1:6 logical | b@2:1 dependency[__source('r', 't')]"
         "{AfterLogical} clean"},
        {"a name on the line where the next CTE starts",
         "WITH a AS (SELECT *\nFROM __ref('a')), b AS (SELECT 1 AS x)\nSELECT * FROM b",
         "calls[__ref('a')] | a@1:6 dependency[__ref('a')]{} clean | b@2:19 logical"},
        {"the last CTE ends on the line where the body starts",
         "WITH a AS (SELECT 1 AS x),\nb AS (SELECT\n*\nFROM __ref('b')) SELECT 1",
         "calls[__ref('b')] | a@1:6 logical | b@2:1 dependency[__ref('b')]{AfterLogical} clean"},
        {"a string literal across lines and a name in the body only",
         "WITH a AS (SELECT 'x\n\ny' AS s,\n__ref('c') AS c),\nb AS (SELECT 1 AS x)\n"
         "SELECT * FROM __ref('d')",
         "calls[__ref('c'), __ref('d')] | a@1:6 dependency[__ref('c')]{NotPlainImport} | "
         "b@5:1 logical"},
        {"names in comments and longer words",
         "-- __ref('gone')\nWITH a AS (SELECT my__refs FROM t), b AS (SELECT 1 AS x) SELECT 1",
         "calls[__ref('gone')] | a@2:6 logical | b@2:37 logical"},
    };
    // Same per-row check as the first table; each describe call also re-runs the every-CTE
    // comparison.
    for (const Case& row : cases) {
        EXPECT_EQ(describe(row.sql), row.expected) << row.name;
    }
}

// a and B are clean __source imports and come back lower-cased. c reads __ref, d has a WHERE, and
// e's call is qualified by "s.", so none of them is listed. A lower-cases to "a", which the set
// already holds.
TEST(SourceImportNames, CleanSourceImportsLowerCased) {
    auto parsed = parse_one_query(
        "WITH a AS (SELECT * FROM __source('r', 't')), B AS (SELECT id FROM __SOURCE('r', 'u')),\n"
        "c AS (SELECT * FROM __ref('x')), d AS (SELECT * FROM __source('r', 't') WHERE 1 = 1),\n"
        "A AS (SELECT * FROM __source('r', 'v')), e AS (SELECT * FROM s.__source('r', 'w'))\n"
        "SELECT 1");
    // ASSERT ends the test here, before the parsed tree is read, when the text does not parse.
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    // TextSet compares as a set, so the expected names are given in sorted order without repeats.
    EXPECT_EQ(source_import_names(parsed.query->with->ctes), (TextSet{"a", "b"}));
}

// The source side of the model's terminal SELECT, with the import names of its WITH.
TEST(SelectSourceContext, SourceRelationsAndSingleSource) {
    // Src_Orders is a clean __source import (named "src_orders" once lower-cased) and r a __ref
    // import. Each row's SELECT is appended as the model's terminal SELECT.
    const std::string_view imports =
        "WITH Src_Orders AS (SELECT * FROM __source('raw', 'orders')), "
        "r AS (SELECT * FROM __ref('x')) ";
    // A relation is named by its alias when it has one, lower-cased ("AS O" gives "o"). Any join
    // or comma list clears "single" even when only one entry is a source. Derived tables, __ref
    // imports and table-function calls give no relation.
    const Case cases[] = {
        {"an import read under an alias", "SELECT * FROM src_orders AS O", "[o] single"},
        {"a join: not single", "SELECT * FROM src_orders JOIN dim d ON 1 = 1", "[src_orders]"},
        {"a source joined in", "SELECT * FROM dim JOIN src_orders s ON 1 = 1", "[s]"},
        {"a qualified name counts through its last part", "SELECT * FROM raw.SRC_ORDERS",
         "[src_orders] single"},
        {"a __ref import is no source", "SELECT * FROM r", "[]"},
        {"__source read directly", "SELECT * FROM __SOURCE('raw', 'x')", "[__source] single"},
        {"__source read directly under an alias", "SELECT * FROM __source('raw', 'x') AS S",
         "[s] single"},
        {"two entries", "SELECT * FROM src_orders, other", "[src_orders]"},
        {"a derived table is no source", "SELECT * FROM (SELECT * FROM src_orders) d", "[]"},
        {"a call of an import name is no source", "SELECT * FROM src_orders()", "[]"},
        {"no FROM", "SELECT 1", "[]"},
    };
    for (const Case& row : cases) {
        // The import text ends in a space, so the joined SQL reads "...) SELECT ...".
        const std::string sql = std::string(imports) + std::string(row.sql);
        auto parsed = parse_one_query(sql);
        // An ASSERT inside the loop stops the whole test at the first row that does not parse.
        ASSERT_NE(parsed.query, nullptr) << row.name << ": " << parsed.error;
        // The names come from each row's own WITH, which is the shared import text every time.
        const TextSet names = source_import_names(parsed.query->with->ctes);
        // The source context is taken from the terminal SELECT, judged against the clean source
        // import names.
        const SourceContext context = select_source_context(*root_select(*parsed.query), names);
        EXPECT_EQ("[" + testing::joined(context.source_relations) + "]" +
                      (context.single_source ? " single" : ""),
                  row.expected)
            << row.name;
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
