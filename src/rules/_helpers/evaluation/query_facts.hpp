// What the per-model checks know about a model's query without walking its tree: the queries
// that are looked at, the facts of each of their SELECTs, where the wildcard items are, how the
// top-level CTEs split into dependency imports and logical CTEs, and the dependency calls of a
// SQL text. Everything here is pure: it reads the tree (or a text) and returns new values.
//
//   for (const SelectFacts& select : select_facts(query)) { use(select.join_facts); }
//   ModelClassification model = classify_model(query, query_sql);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/_helpers/evaluation/expression_facts.hpp"
#include "rules/_helpers/evaluation/position.hpp"
#include "sql/ast.hpp"

namespace vesk::rules::_helpers::evaluation {

// ---------------------------------------------------------------------------------------------
// Records

// The verdict on one join, in this order.
enum class JoinFact : std::uint8_t {
    Cross,          // CROSS JOIN
    Unconstrained,  // a join that takes a constraint but has none
    AlwaysTrue,     // an ON condition that is constantly true
    Acceptable,     // anything else
};

// The facts of one SELECT.
struct SelectFacts {
    std::optional<Position> position;         // always set: the SELECT keyword
    std::vector<JoinFact> join_facts;         // per FROM entry, then per join of the entry
    std::vector<ComparisonFact> comparisons;  // ON conditions, CASE conditions, filters
    std::uint64_t from_count = 0;             // comma-separated FROM entries
};

// Why a CTE that reads a dependency is not a clean import CTE, in this order.
enum class ImportRejection : std::uint8_t {
    MultipleDependencies,  // more than one dependency call
    AfterLogical,          // a CTE without dependency calls comes earlier
    NotPlainImport,        // not the clean import shape of `dependency_import`
};

// A CTE whose query holds no dependency call.
struct LogicalCte {
    friend bool operator==(const LogicalCte&, const LogicalCte&) = default;
};

// A CTE whose query holds dependency calls: the calls of its rendered query in text order, and
// its rejections (at most one of each, in enum order; empty for a clean import CTE).
struct DependencyCte {
    std::vector<std::string> calls;
    std::vector<ImportRejection> rejections;

    friend bool operator==(const DependencyCte&, const DependencyCte&) = default;
};

//   if (const auto* dependency = std::get_if<DependencyCte>(&cte.kind)) { ... }
using CteKind = std::variant<LogicalCte, DependencyCte>;

// One top-level CTE.
struct CteClassification {
    std::string name;   // the alias as written, without quotes
    Position position;  // the alias (its opening quote when quoted)
    CteKind kind;
    bool clean_import = false;  // `dependency_import` of its query, logical CTEs included

    friend bool operator==(const CteClassification&, const CteClassification&) = default;
};

struct ModelClassification {
    std::vector<std::string> calls;       // dependency calls of the raw model text
    std::vector<CteClassification> ctes;  // top-level WITH order; empty without WITH

    friend bool operator==(const ModelClassification&, const ModelClassification&) = default;
};

// ---------------------------------------------------------------------------------------------
// Collected queries. The results point into the parse tree and live no longer than it.

// The model query, every CTE query at any depth of WITH nesting, and every parenthesized query
// that is a branch of a set operation at any depth, depth first: a query, then its CTEs (each
// followed by what is collected below it), then its body's parenthesized branches, left first.
// Subqueries inside expressions and derived tables are not collected. Uses no recursion over
// set operations, so a set operation of any length is fine.
[[nodiscard]] std::vector<const sql::Query*> all_queries(const sql::Query& query);
// Appends `query` and everything collected below it.
void collect_query(const sql::Query& query, std::vector<const sql::Query*>& out);
// Appends the queries inside a query body (its parenthesized set-operation branches).
void collect_set_expr(const sql::Node& body, std::vector<const sql::Query*>& out);

// The query's body when it is a plain SELECT; null for any other body.
[[nodiscard]] const sql::Select* root_select(const sql::Query& query);

// ---------------------------------------------------------------------------------------------
// Facts of SELECTs

// One SelectFacts per collected query of the top-level model query that has a root SELECT, in
// collection order. Source imports are read from the top-level WITH only, for every SELECT.
[[nodiscard]] std::vector<SelectFacts> select_facts(const sql::Query& query);

// The "*" of each wildcard item (*, t.*, f(x).*) in projection order; COUNT(*) is no item.
[[nodiscard]] std::vector<Position> stars_in_select(const sql::Select& select);

// A SELECT that only passes columns on: a non-empty projection; no PREWHERE, WHERE, HAVING or
// QUALIFY; no GROUP BY ALL and no GROUP BY expression; and either one wildcard item alone (plain
// or qualified) or only identifiers and compound identifiers, aliased or not. Joins, DISTINCT,
// ORDER BY and LIMIT are not looked at. Shared by the clean-import shape, the terminal-SELECT
// check and the passthrough test.
[[nodiscard]] bool carries_no_logic(const sql::Select& select);

// The query's plain SELECT when it reads exactly one FROM entry, without joins, whose relation
// is a table name without an argument list rendered (quotes included, parts joined by ".")
// byte for byte as `cte_name`; null otherwise. A table alias is ignored.
//
//   const sql::Select* terminal = select_reading_only(query, ctes.back().name);
//   bool passes = terminal != nullptr && carries_no_logic(*terminal);
[[nodiscard]] const sql::Select* select_reading_only(const sql::Query& query,
                                                     std::string_view cte_name);

// ---------------------------------------------------------------------------------------------
// Dependencies and sources

// Which CTE queries `classify_model` renders to find their calls: only those whose lines in
// the model text mention "__ref" or "__source" in any letter case (the others cannot render
// a call), or every one. Both give the same classification.
enum class CteRendering : std::uint8_t { Mentioning, Every };

// The classification of the top-level model query: `calls` from the raw `query_sql` (comments
// and strings included), each CTE's calls from the rendering of its query. `query_sql` is the
// text the query was parsed from.
[[nodiscard]] ModelClassification classify_model(const sql::Query& query,
                                                 std::string_view query_sql,
                                                 CteRendering rendering = CteRendering::Mentioning);

// The dependency call texts of a SQL text in text order, duplicates kept, lower-cased in ASCII:
// each runs from "__ref" or "__source" (found anywhere, also inside longer words) through the
// first ")" after it, or to the end of the text when none follows. Knows nothing of SQL.
[[nodiscard]] std::vector<std::string> dependency_calls(std::string_view text);

// Whether a CTE query has the clean import shape: a plain SELECT reading exactly one dependency
// call, no joins, no WITH, ORDER BY or LIMIT clause, and `carries_no_logic`.
[[nodiscard]] bool dependency_import(const sql::Query& query);

// "__ref" or "__source" when the relation is a table reference with an argument list whose
// rendered name, lower-cased, is exactly that; none otherwise (x.__ref(...), "__ref"(...)).
[[nodiscard]] std::optional<std::string_view> dependency_name(const sql::Node& relation);

// The lower-cased aliases of the CTEs that cleanly import one `__source` call.
[[nodiscard]] TextSet source_import_names(std::span<const sql::Cte> ctes);

// The lower-cased source-side name of one FROM relation (its alias when it has one), or none.
[[nodiscard]] std::optional<std::string> source_relation_name(const sql::Node& relation,
                                                              const TextSet& import_names);

// The source relations of a SELECT's FROM entries and joins, and whether it reads one source.
[[nodiscard]] SourceContext select_source_context(const sql::Select& select,
                                                  const TextSet& import_names);

}  // namespace vesk::rules::_helpers::evaluation
