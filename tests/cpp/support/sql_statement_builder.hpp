// Builds SQL statements from a table of grammar forms, one row per form, so that round-trip
// checks meet the clauses, joins, dialect forms and names that byte mutation seldom puts
// together. The choices come from a ChoiceSource: a seeded generator for tests, or a fuzzer's
// bytes, which then steer the builder form by form.
//
//   SeededChoices choices(42);
//   StatementBuilder builder(choices);
//   const std::string sql = builder.build();
//
// A form is a template: text written as it stands, `{family}` for any form of that family,
// `{?...}` for a part written or left out, `{*...}` for a part written zero to two times, and
// `\{` or `\}` for a brace of the SQL itself. A family lists its plainest form first: once the
// depth or size budget runs low, and whenever a fuzzer's bytes run out, the builder takes the
// first form that still fits, so every statement ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test_support {

struct GrammarForm {
    std::string_view family;
    std::string_view form;
};

// clang-format off
inline constexpr GrammarForm sql_grammar[] = {
    {"statement", "{query}"},
    {"statement", "TABLE {table}{? {limit}}"},
    {"statement", "{with} INSERT INTO {table} SELECT * FROM {name}"},
    {"statement", "CREATE TABLE {table} (a INT, b VARCHAR(10))"},
    // Comments between tokens, where each kind ends a comment and none starts a name.
    {"statement", "{comment} {query}"},
    {"statement", "#standardSQL\n{query}"},

    // ---- queries and their closing clauses
    {"query", "{body}"},
    {"query", "{with} {body}"},
    // Reserved words name CTEs, and then tables and qualifiers after them.
    {"query", "WITH pivot AS ({query}), order AS (SELECT {name} FROM pivot) SELECT order.{name} FROM order JOIN pivot ON pivot.{name} = order.{name}"},
    {"query", "{?{with} }{body} ORDER BY {order_item}{*, {order_item}}{? {limit}}"},
    {"query", "{body} ORDER BY ALL{? DESC}{? NULLS LAST}"},
    {"query", "{body} {limit}"},
    {"query", "{body} ORDER BY {expr} WITH FILL{? FROM {operand}}{? TO {operand}}{? STEP {operand}}{? INTERPOLATE{? ({name}{? AS {expr}})}}"},
    {"query", "{body} {limit_by}{? {limit}}"},
    {"query", "{body}{? CLUSTER BY {expr}}{? DISTRIBUTE BY {expr}{*, {expr}}} SORT BY {order_item}"},
    {"query", "{body}{? OFFSET {int} ROWS} FETCH {fetch_rows}"},
    {"query", "{body} FOR {lock}{? OF {table}{*, {table}}}{? {lock_wait}}"},
    {"query", "{body} SETTINGS {name} = {literal}{*, {name} = {literal}}"},
    {"limit", "LIMIT {int}"},
    {"limit", "LIMIT {int} OFFSET {int}"},
    {"limit", "LIMIT {int}, {int}"},
    {"limit", "LIMIT ALL"},
    {"limit", "OFFSET {int} ROW"},
    {"limit", "LIMIT {expr}"},
    {"limit_by", "LIMIT {int} BY {expr}{*, {expr}}"},
    {"limit_by", "LIMIT {int}, {int} BY {expr}"},
    {"limit_by", "LIMIT {int} OFFSET {int} BY {expr}"},
    {"fetch_rows", "FIRST {int} ROWS ONLY"},
    {"fetch_rows", "NEXT {int} ROW WITH TIES"},
    {"fetch_rows", "FIRST ROWS ONLY"},
    {"fetch_rows", "NEXT {int} PERCENT ROWS ONLY"},
    {"lock", "UPDATE"},
    {"lock", "SHARE"},
    {"lock", "NO KEY UPDATE"},
    {"lock", "KEY SHARE"},
    {"lock_wait", "NOWAIT"},
    {"lock_wait", "SKIP LOCKED"},
    {"with", "WITH {cte}{*, {cte}}"},
    {"with", "WITH RECURSIVE {cte}"},
    {"cte", "{name} AS ({query})"},
    {"cte", "{name} ({name}, {name}) AS ({query})"},
    {"cte", "{name} AS MATERIALIZED ({query})"},
    {"cte", "{name} AS NOT MATERIALIZED ({query})"},
    {"cte", "{keyword_name}{? ({name})} AS{? MATERIALIZED} ({query})"},
    {"cte", "{name} ({query})"},
    {"cte", "{name} ({name}, {name}) ({query})"},

    // ---- query bodies
    {"body", "{select}"},
    {"body", "{select} {set_operator} {select}"},
    {"body", "({query}) {set_operator} {select}"},
    {"body", "{select} {set_operator} {select} {set_operator} ({query})"},
    {"body", "VALUES ({expr}){*, ({expr})}"},
    {"body", "VALUES ({expr}, {expr}), ROW({expr}, {expr})"},
    {"set_operator", "UNION"},
    {"set_operator", "UNION ALL"},
    {"set_operator", "UNION DISTINCT"},
    {"set_operator", "EXCEPT"},
    {"set_operator", "INTERSECT"},
    {"set_operator", "MINUS"},
    {"set_operator", "UNION ALL BY NAME"},
    {"set_operator", "UNION BY NAME"},
    {"set_operator", "{set_side} UNION{? ALL} BY NAME"},
    {"set_operator", "{set_side} {set_word}{? {set_quantifier}} CORRESPONDING{? BY ({name}{*, {name}})}"},
    {"set_operator", "{set_word}{? {set_quantifier}} CORRESPONDING"},
    {"set_side", "FULL"},
    {"set_side", "LEFT OUTER"},
    {"set_side", "LEFT"},
    {"set_side", "FULL OUTER"},
    {"set_side", "INNER"},
    {"set_word", "UNION"},
    {"set_word", "INTERSECT"},
    {"set_word", "EXCEPT"},
    {"set_quantifier", "ALL"},
    {"set_quantifier", "DISTINCT"},

    // ---- SELECT
    {"select", "SELECT {items}"},
    {"select", "SELECT {items} FROM {from}{? WHERE {expr}}{? {group_by}}{? HAVING {expr}}{? {windows}}{? QUALIFY {expr}}"},
    {"select", "SELECT {select_quantifier} {items} FROM {from}"},
    {"select", "SELECT {item} FROM {table} {group_by}{? HAVING {expr}}"},
    {"select", "SELECT {item} FROM {table} {windows}"},
    {"select", "SELECT * FROM {table} {join}"},
    {"select", "SELECT TOP {int}{? PERCENT}{? WITH TIES} {items} FROM {from}"},
    {"select", "SELECT TOP ({expr}) {items} FROM {table}"},
    {"select", "SELECT AS STRUCT {expr} AS {name}, {expr} AS {name}"},
    {"select", "SELECT AS VALUE {expr}"},
    {"select", "SELECT {items} INTO {table} FROM {from}"},
    {"select", "SELECT {items} FROM {from} QUALIFY {expr} WINDOW {name} AS {window}"},
    {"select", "FROM {from}"},
    {"select", "FROM {from} SELECT {items}{? WHERE {expr}}{? {group_by}}"},
    {"select", "FROM {from}{? SELECT {items}} WHERE {expr} {hierarchy}"},
    {"select", "FROM {from} SELECT {items}, {expr} AS {name} {hierarchy}"},
    {"select", "SELECT {items} FROM {from} {hierarchy}{? WHERE {expr}}"},
    {"select", "SELECT {items} FROM {from} WHERE {expr} {hierarchy}"},
    {"select", "SELECT {items} WHERE {expr} {hierarchy}"},
    {"select", "SELECT {items} FROM {from} PREWHERE {expr}{? {hierarchy}}{? WHERE {expr}}"},
    // A comma closing the FROM list before a clause is left out of the rendering.
    {"select", "SELECT {items} FROM {from_entry}{*, {from_entry}}, {after_from}"},
    {"select", "SELECT {items} {comment}FROM {from}"},
    // ALL is a column where no quantifier can stand.
    {"select", "SELECT all, {item} FROM {from}{? WHERE all = {operand}}{? GROUP BY all, {expr}}"},
    {"select_quantifier", "DISTINCT"},
    {"select_quantifier", "ALL"},
    {"select_quantifier", "DISTINCT ON ({expr}{*, {expr}})"},
    {"items", "{item}{*, {item}}"},
    {"items", "{item},{comment} {item}"},
    {"item", "{expr}"},
    {"item", "{expr} AS {name}"},
    {"item", "{expr} {comment}"},
    {"item", "{expr} {name}"},
    {"item", "{operand} {bare_alias}"},
    {"item", "*"},
    {"item", "* EXCLUDE ({name}{*, {name}})"},
    {"item", "* EXCEPT ({name})"},
    {"item", "* REPLACE ({expr} AS {name})"},
    {"item", "* RENAME ({name} AS {name})"},
    {"item", "{name}.*"},
    {"item", "{name}.{name}.* EXCLUDE {name}"},
    {"item", "{keyword_name}.*"},
    {"item", "{keyword_column}"},
    {"item", "{generator}({expr}{*, {expr}}) AS ({name}, {name}{*, {name}})"},
    {"item", "* EXCEPT ({name}.{name}{*, {name}})"},
    {"item", "{name}.* EXCLUDE ({name}{*, {name}.{name}})"},
    {"item", "* REPLACE ({name}.{name} * 2 AS {name}){? RENAME ({name} AS {name})}"},
    {"hierarchy", "CONNECT BY {prior_condition}{*, {prior_condition}}"},
    {"hierarchy", "START WITH {expr} CONNECT BY {prior_condition}"},
    {"prior_condition", "PRIOR {name} = {name}"},
    {"prior_condition", "{name} = PRIOR {name}"},
    {"prior_condition", "{expr}"},
    {"group_by", "GROUP BY {expr}{*, {expr}}"},
    {"group_by", "GROUP BY ALL"},
    {"group_by", "GROUP BY ROLLUP({expr}, {expr})"},
    {"group_by", "GROUP BY CUBE({expr})"},
    {"group_by", "GROUP BY GROUPING SETS (({expr}, {expr}), ({expr}), ())"},
    {"group_by", "GROUP BY GROUPING SETS (GROUPING SETS ({expr}), CUBE ({expr}), ROLLUP ({expr}, {expr}), ())"},
    {"group_by", "GROUP BY {expr} WITH ROLLUP"},
    {"group_by", "GROUP BY {expr}, {expr} WITH CUBE"},
    {"windows", "WINDOW {name} AS {window}{*, {name} AS {window}}"},
    {"after_from", "WHERE {expr}"},
    {"after_from", "GROUP BY {expr}"},
    {"after_from", "QUALIFY {expr}"},
    {"after_from", "WINDOW {name} AS {window}"},

    // ---- FROM relations and joins
    {"from", "{from_entry}{*, {from_entry}}"},
    // The arrays of ARRAY JOIN run on over commas, so no FROM entry follows them.
    {"from", "{from_entry}{*, {from_entry}} {last_join}{* {join}}"},
    {"from_entry", "{relation}"},
    {"from_entry", "{relation} {join}{* {join}}"},
    {"relation", "{table}"},
    {"relation", "{table} AS {name}"},
    {"relation", "{table} {name}"},
    {"relation", "{table} {bare_alias}"},
    {"relation", "{table} AS {name} ({name}, {name})"},
    {"relation", "({query}) AS {name}"},
    {"relation", "({query}) {name}"},
    {"relation", "({query}) final"},
    {"relation", "({relation} {join}) final"},
    {"relation", "UNNEST({expr}) final"},
    {"relation", "{keyword_name}.{name}{? AS {name}}"},
    {"relation", "(({query}) AS {name} {set_operator} ({query}){? {name}}){? AS {name}}"},
    {"relation", "{string}{? AS {name}}"},
    {"relation", "{string} {name}"},
    {"relation", "LATERAL ({query}) AS {name}"},
    {"relation", "({relation} {join}){? AS {name}}"},
    {"relation", "({relation}, {relation})"},
    {"relation", "{table}({call_args}){? WITH ORDINALITY}{? AS {name}}"},
    {"relation", "LATERAL {function}({name} => {expr}) AS {name}"},
    {"relation", "TABLE({function}({expr})){? AS {name}}"},
    {"relation", "UNNEST({expr}{*, {expr}}){? WITH ORDINALITY}{? AS {name}}{? WITH OFFSET{? AS {name}}}"},
    {"relation", "{table}{? AS {name}} FINAL"},
    {"relation", "{table} TIMESTAMP AS OF {operand}"},
    {"relation", "{table} VERSION AS OF {int}{? AS {name}}"},
    {"relation", "{table} AT(TIMESTAMP => {operand}){? AS {name}}"},
    {"relation", "{table} BEFORE(STATEMENT => {string})"},
    {"relation", "{table} TABLESAMPLE (10){? AS {name}}"},
    {"relation", "{table} PIVOT ({aggregate}{? AS {name}} FOR {name} IN ({literal}{? AS {name}}{*, {literal}})){? AS {name}}"},
    {"relation", "{table} PIVOT ({aggregate} FOR {name} IN (ANY{? ORDER BY {expr}}))"},
    {"relation", "{table} PIVOT ({aggregate} FOR {name} IN (SELECT {expr} FROM {table}))"},
    {"relation", "{table} UNPIVOT{? {unpivot_nulls}} ({name} FOR {name} IN ({name}{? AS {name}}, {name})){? AS {name}}"},
    {"relation", "{table} UNPIVOT{? {unpivot_nulls}} ({name} FOR {name} IN ({name} AS {unpivot_label}{*, {name}{? AS {unpivot_label}}}))"},
    {"relation", "{table} UNPIVOT{? {unpivot_nulls}} (({name}, {name}) FOR {name} IN (({name}, {name}.{name}) AS {unpivot_label}{*, ({name}, {name}) AS {unpivot_label}})){? AS {name}}"},
    {"relation", "{table} PIVOT ({aggregate} AS {name}, {aggregate} AS {name} FOR {name} IN ({literal}{? AS {name}}){? DEFAULT ON NULL ({expr})}){? AS {name}}"},
    {"relation", "{table} PIVOT ({aggregate} FOR {name} IN ({pivot_values}) DEFAULT ON NULL ({expr}))"},
    {"relation", "{table} MATCH_RECOGNIZE (PARTITION BY {name} ORDER BY {name} MEASURES {expr} AS {name} PATTERN (A B+) DEFINE B AS {expr}){? AS {name}}"},
    {"relation", "(VALUES ({expr}, {expr}), ({expr}, {expr})) AS {name} ({name}, {name})"},
    {"unpivot_nulls", "INCLUDE NULLS"},
    {"unpivot_nulls", "EXCLUDE NULLS"},
    {"pivot_values", "{literal}"},
    {"pivot_values", "ANY{? ORDER BY {expr}}"},
    {"pivot_values", "SELECT {expr} FROM {table}"},
    {"unpivot_label", "{string}"},
    {"unpivot_label", "{int}"},
    {"unpivot_label", "{name}"},
    {"table", "{name}"},
    {"table", "{name}.{name}"},
    {"table", "{name}.{name}.{name}"},
    {"join", "{join_kind} {relation} ON {expr}"},
    {"join", "{join_kind} {relation} USING ({name}{*, {name}})"},
    {"join", "{join_kind} {relation} {join_kind} {relation} ON {expr} ON {expr}"},
    {"join", "{join_prefix} {join_kind} {relation} ON {expr}"},
    {"join", "{join_kind_strictness} {relation} ON {expr}"},
    {"join", "{join_kind_strictness} {relation} USING ({name})"},
    {"join", "CROSS JOIN {relation}"},
    {"join", "NATURAL {natural_kind} {relation}"},
    {"join", "CROSS APPLY {relation}"},
    {"join", "OUTER APPLY {relation}"},
    {"join", "ASOF JOIN {relation} MATCH_CONDITION ({expr}) ON {expr}"},
    {"join", "ASOF LEFT JOIN {relation} ON {expr}"},
    {"join", "ASOF INNER JOIN {relation} USING ({name})"},
    {"join", "STRAIGHT_JOIN {relation} ON {expr}"},
    {"join", "{semi_anti} {relation} ON {expr}"},
    {"last_join", "ARRAY JOIN {expr}{? AS {name}}{*, {expr} AS {name}}"},
    {"last_join", "LEFT ARRAY JOIN {expr} AS {name}"},
    {"last_join", "INNER ARRAY JOIN {expr} {name}"},
    {"last_join", "LATERAL VIEW{? OUTER} {function}({expr}) {name}{? AS {name}{*, {name}}}"},
    {"last_join", "LATERAL VIEW {function}({expr}) AS {name}"},
    {"join", "LATERAL VIEW{? OUTER} {generator}({expr}){? {name}} AS ({name}, {name})"},
    {"join", "GLOBAL {join_kind} {relation} ON {expr}"},
    {"join_kind", "JOIN"},
    {"join_kind", "INNER JOIN"},
    {"join_kind", "LEFT JOIN"},
    {"join_kind", "LEFT OUTER JOIN"},
    {"join_kind", "RIGHT JOIN"},
    {"join_kind", "RIGHT OUTER JOIN"},
    {"join_kind", "FULL JOIN"},
    {"join_kind", "FULL OUTER JOIN"},
    {"join_prefix", "ANY"},
    {"join_prefix", "ALL"},
    {"join_prefix", "SEMI"},
    {"join_prefix", "ANTI"},
    {"join_prefix", "GLOBAL"},
    {"join_prefix", "GLOBAL ANY"},
    {"join_prefix", "GLOBAL ALL"},
    {"join_kind_strictness", "LEFT ANY JOIN"},
    {"join_kind_strictness", "INNER ANY JOIN"},
    {"join_kind_strictness", "RIGHT ANY JOIN"},
    {"join_kind_strictness", "FULL ANY JOIN"},
    {"join_kind_strictness", "LEFT ALL JOIN"},
    {"join_kind_strictness", "INNER ALL JOIN"},
    {"join_kind_strictness", "ANY JOIN"},
    {"join_kind_strictness", "ALL JOIN"},
    {"join_kind_strictness", "GLOBAL LEFT ANY JOIN"},
    {"natural_kind", "JOIN"},
    {"natural_kind", "INNER JOIN"},
    {"natural_kind", "LEFT JOIN"},
    {"natural_kind", "RIGHT OUTER JOIN"},
    {"natural_kind", "FULL OUTER JOIN"},
    {"semi_anti", "SEMI JOIN"},
    {"semi_anti", "ANTI JOIN"},
    {"semi_anti", "LEFT SEMI JOIN"},
    {"semi_anti", "RIGHT SEMI JOIN"},
    {"semi_anti", "LEFT ANTI JOIN"},
    {"semi_anti", "RIGHT ANTI JOIN"},

    // ---- expressions: an operand is any form that is not an infix one
    {"expr", "{operand}"},
    {"expr", "{expr} {binary_operator} {operand}"},
    {"expr", "{operand} {binary_operator} ({expr})"},
    {"expr", "NOT {operand}"},
    {"expr", "{operand} IS{? NOT} {is_what}"},
    {"expr", "{operand} IS{? NOT} DISTINCT FROM {operand}"},
    {"expr", "{operand}{? NOT} BETWEEN {operand} AND {operand}"},
    // After SYMMETRIC, "(" or "[" would call or subscript a column of that name.
    {"expr", "{operand}{? NOT} BETWEEN SYMMETRIC {slice_bound} AND {operand}"},
    {"expr", "{operand}{? GLOBAL}{? NOT} IN ({expr}{*, {expr}})"},
    {"expr", "{operand}{? NOT} IN ({query})"},
    {"expr", "{operand}{? NOT} IN UNNEST({expr})"},
    {"expr", "{operand}{? NOT} {like} {operand}{? ESCAPE {string}}"},
    {"expr", "{operand} {like} {quantifier} ({string}, {string})"},
    {"expr", "{operand} {comparison} {quantifier} ({query})"},
    {"expr", "{operand} {comparison} {quantifier} ({expr})"},
    {"expr", "{keyword_column} {binary_operator} {operand}"},
    {"expr", "{operand} ? ({expr}) : {ternary_branch}"},
    {"expr", "{name} ? {ternary_branch} : {name} ? {ternary_branch} : {ternary_branch}"},
    {"expr", "{name} ? {ternary_branch} :{* {name} ? {ternary_branch} :} {operand} ? {ternary_branch} : {ternary_branch}"},
    {"operand", "{name}"},
    {"operand", "{literal}"},
    {"operand", "{name}.{name}"},
    {"operand", "{name}.{name}.{name}"},
    {"operand", "({expr})"},
    {"operand", "- {operand}"},
    {"operand", "+{operand}"},
    {"operand", "~{operand}"},
    {"operand", "{call}"},
    {"operand", "CASE {expr} WHEN {expr} THEN {expr}{? ELSE {expr}} END"},
    {"operand", "CASE WHEN {expr} THEN {expr}{* WHEN {expr} THEN {expr}}{? ELSE {expr}} END"},
    {"operand", "CASE WHEN {expr} THEN {expr} ELSE CASE {expr} WHEN {expr} THEN {expr}{? ELSE CASE WHEN {expr} THEN {expr} END} END END"},
    {"operand", "CAST({expr} AS {type})"},
    {"operand", "TRY_CAST({expr} AS {type})"},
    {"operand", "SAFE_CAST({expr} AS {type} FORMAT {string})"},
    {"operand", "CAST({expr} AS {type} FORMAT {string}{? AT TIME ZONE {string}})"},
    {"operand", "CAST({expr}, {string})"},
    {"operand", "{operand}::{type}"},
    {"operand", "EXTRACT({date_part} FROM {expr})"},
    {"operand", "EXTRACT({string}, {expr})"},
    {"operand", "SUBSTRING({expr} FROM {expr}{? FOR {expr}})"},
    {"operand", "TRIM({trim_where} {?{string} }FROM {expr})"},
    {"operand", "TRIM({string} FROM {expr})"},
    {"operand", "POSITION({operand} IN {expr})"},
    {"operand", "OVERLAY({expr} PLACING {expr} FROM {expr}{? FOR {expr}})"},
    {"operand", "INTERVAL {string}{? {date_part}}"},
    {"operand", "INTERVAL {int} {date_part}"},
    {"operand", "EXISTS ({query})"},
    {"operand", "({query})"},
    {"operand", "ARRAY({query})"},
    {"operand", "ARRAY[{expr}{*, {expr}}]"},
    {"operand", "[{expr}{*, {expr}}]"},
    {"operand", "[]"},
    // A colon inside a subscript starts a slice, not a path.
    {"operand", "{name}[{slice_bound}]"},
    {"operand", "({expr})[{slice_bound}]"},
    {"operand", "{function}({expr})[{int}]"},
    {"operand", "{name}[{?{slice_bound}}:{?{slice_bound}}]"},
    {"operand", "({expr}, {expr}{*, {expr}})"},
    {"operand", "ROW({expr}, {expr})"},
    {"operand", "({expr}).{name}"},
    {"operand", "{call}.{name}"},
    {"operand", "{name}:{name}{*{path_step}}"},
    {"operand", "{operand} COLLATE {name}"},
    {"operand", "{operand} COLLATE {string}"},
    {"operand", "INTERVAL {string} {date_part} TO {date_part}"},
    {"operand", "{name}.{name}.{function}({expr})"},
    {"operand", "{operand} AT TIME ZONE {string}"},
    {"operand", "\\{{string}: {expr}{*, {name}: {expr}}\\}"},
    {"operand", "{name}(+)"},
    {"operand", "{name}.{name}(+)"},
    {"operand", "({operand} {comparison} {keyword_column})"},
    {"operand", "{keyword_name}.{name}"},
    {"operand", "{json_call}"},
    {"operand", "CURRENT_DATE"},
    {"operand", "CURRENT_TIMESTAMP"},
    // A "[" straight after "?" would subscript a placeholder.
    {"ternary_branch", "{name}"},
    {"ternary_branch", "{int}"},
    {"ternary_branch", "({expr})"},
    {"ternary_branch", "{call}"},
    {"slice_bound", "{int}"},
    {"slice_bound", "{name}"},
    {"slice_bound", "- {int}"},
    {"path_step", ".{name}"},
    {"path_step", "[{int}]"},
    {"path_step", ":{name}"},
    {"is_what", "NULL"},
    {"is_what", "TRUE"},
    {"is_what", "FALSE"},
    {"is_what", "UNKNOWN"},
    {"like", "LIKE"},
    {"like", "ILIKE"},
    {"like", "SIMILAR TO"},
    {"like", "RLIKE"},
    {"like", "REGEXP"},
    {"quantifier", "ANY"},
    {"quantifier", "ALL"},
    {"quantifier", "SOME"},
    {"comparison", "="},
    {"comparison", "<>"},
    {"comparison", "<"},
    {"comparison", ">="},
    {"binary_operator", "+"},
    {"binary_operator", "-"},
    {"binary_operator", "*"},
    {"binary_operator", "/"},
    {"binary_operator", "%"},
    {"binary_operator", "||"},
    {"binary_operator", "="},
    {"binary_operator", "=="},
    {"binary_operator", "<>"},
    {"binary_operator", "!="},
    {"binary_operator", "<"},
    {"binary_operator", ">"},
    {"binary_operator", "<="},
    {"binary_operator", ">="},
    {"binary_operator", "<=>"},
    {"binary_operator", "AND"},
    {"binary_operator", "OR"},
    {"binary_operator", "XOR"},
    {"binary_operator", "&"},
    {"binary_operator", "|"},
    {"binary_operator", "^"},
    {"binary_operator", "<<"},
    {"binary_operator", ">>"},
    {"binary_operator", "->"},
    {"binary_operator", "->>"},
    {"binary_operator", "#>"},
    {"binary_operator", "#>>"},
    {"binary_operator", "@>"},
    {"binary_operator", "<@"},
    {"binary_operator", "~"},
    {"binary_operator", "~*"},
    {"binary_operator", "!~"},
    {"binary_operator", "!~*"},
    {"binary_operator", "DIV"},
    {"binary_operator", "MOD"},
    {"trim_where", "BOTH"},
    {"trim_where", "LEADING"},
    {"trim_where", "TRAILING"},
    {"date_part", "DAY"},
    {"date_part", "YEAR"},
    {"date_part", "MONTH"},
    {"date_part", "HOUR"},

    // ---- calls
    {"call", "{function}()"},
    {"call", "{function}({call_args})"},
    {"call", "{name}.{function}({expr})"},
    {"call", "count(*)"},
    {"call", "count({name}.*)"},
    {"call", "{aggregate}"},
    {"call", "{aggregate} FILTER (WHERE {expr})"},
    {"call", "{aggregate} OVER {window}"},
    {"call", "sum({name}) OVER (ORDER BY {name} {frame_units} BETWEEN {frame_bound} AND {frame_bound} {frame_exclusion})"},
    {"call", "{aggregate} OVER {name}"},
    {"call", "{aggregate} OVER ({name} PARTITION BY {expr})"},
    {"call", "{window_function}({expr}) IGNORE NULLS OVER ({? PARTITION BY {expr}})"},
    {"call", "first_value({expr} RESPECT NULLS) OVER {window}"},
    {"call", "percentile_cont({literal}) WITHIN GROUP (ORDER BY {order_item})"},
    {"call", "quantiles({literal}, {literal})({expr})"},
    {"call", "{function}({name} => {expr}{*, {name} := {expr}})"},
    {"call", "struct({expr} AS {name}, {expr})"},
    {"call", "{function}({expr}, {name} -> {expr})"},
    {"call", "{function}({expr}, ({name}, {name}) -> {expr})"},
    {"call", "{function}({expr}, (left, right) -> left {binary_operator} right)"},
    {"call", "{function}({expr}, left -> left {comparison} {operand})"},
    {"call", "left({expr}, {int})"},
    {"call", "if({expr}, {expr}, {expr})"},
    {"call", "{function}(*)"},
    {"call", "{function}(DISTINCT {expr}{*, {expr}})"},
    {"call", "{function}({expr} ORDER BY {order_item})"},
    {"call", "{function}(({query}) {set_operator} ({query}))"},
    {"call", "{function}(({query}) {set_operator} {select})"},
    {"call", "({aggregate}) OVER {window}"},
    {"call", "({window_function}({?{expr}})) OVER {name}"},
    // POSITION(a IN b) takes any plain call form whose first argument holds no IN at its top.
    {"call", "position({?{position_args}})"},
    {"call_args", "{expr}{*, {expr}}"},
    {"position_args", "{operand}{*, {expr}}"},
    {"position_args", "*"},
    {"position_args", "DISTINCT {operand}"},
    {"position_args", "{operand} ORDER BY {order_item}"},
    {"position_args", "{name} => {expr}"},
    {"aggregate", "sum({expr})"},
    {"aggregate", "count(DISTINCT {expr})"},
    {"aggregate", "max(ALL {expr})"},
    {"aggregate", "array_agg({expr} ORDER BY {order_item}{? LIMIT {int}})"},
    {"aggregate", "string_agg({expr}, {string})"},
    {"json_call", "json_value({expr}, {string}{? PASSING {expr} AS {name}}{? RETURNING {type}}{? {json_behavior} ON EMPTY}{? {json_behavior} ON ERROR})"},
    {"json_call", "json_value({name}, {string} {json_behavior} ON EMPTY)"},
    {"json_call", "json_query({name}, {string} {json_wrapper} {json_quotes})"},
    {"json_call", "json_object({json_pair} {json_null} {json_unique})"},
    {"json_call", "json_query({expr}, {string} {json_wrapper}{? {json_quotes}}{? {json_behavior} ON ERROR})"},
    {"json_call", "json_exists({expr}, {string}{? {json_truth} ON ERROR})"},
    {"json_call", "json_object({json_pair}{*, {json_pair}}{? {json_null}}{? {json_unique}}{? RETURNING {type}{? FORMAT JSON}})"},
    {"json_call", "json_objectagg({name} VALUE {expr}{? {json_null}})"},
    {"json_call", "json_array({expr}{*, {expr}}{? {json_null}})"},
    {"json_call", "json_array(RETURNING {type})"},
    {"json_call", "json_arrayagg({expr}{? ORDER BY {order_item}}{? {json_null}}{? RETURNING {type}})"},
    {"json_pair", "KEY {string} VALUE {expr}"},
    {"json_pair", "{string} VALUE {expr}"},
    // A name or call after "'key':" would read as a path into the string.
    {"json_pair", "{string}: {int}"},
    {"json_pair", "{string}: ({expr})"},
    {"json_behavior", "NULL"},
    {"json_behavior", "ERROR"},
    {"json_behavior", "EMPTY"},
    {"json_behavior", "EMPTY ARRAY"},
    {"json_behavior", "EMPTY OBJECT"},
    {"json_behavior", "DEFAULT {operand}"},
    {"json_truth", "TRUE"},
    {"json_truth", "FALSE"},
    {"json_truth", "UNKNOWN"},
    {"json_truth", "ERROR"},
    {"json_wrapper", "WITH WRAPPER"},
    {"json_wrapper", "WITHOUT ARRAY WRAPPER"},
    {"json_wrapper", "WITH CONDITIONAL ARRAY WRAPPER"},
    {"json_wrapper", "WITH UNCONDITIONAL WRAPPER"},
    {"json_quotes", "KEEP QUOTES"},
    {"json_quotes", "OMIT QUOTES ON SCALAR STRING"},
    {"json_null", "NULL ON NULL"},
    {"json_null", "ABSENT ON NULL"},
    {"json_unique", "WITH UNIQUE KEYS"},
    {"json_unique", "WITHOUT UNIQUE"},

    // ---- windows and ordering
    {"window", "()"},
    {"window", "(PARTITION BY {expr}{*, {expr}})"},
    {"window", "(ORDER BY {order_item}{*, {order_item}})"},
    {"window", "({name} ORDER BY {expr})"},
    {"window", "(PARTITION BY {expr} ORDER BY {expr} {frame_units} {frame_bound})"},
    {"window", "(ORDER BY {expr} {frame_units} BETWEEN {frame_bound} AND {frame_bound}{? {frame_exclusion}})"},
    {"frame_units", "ROWS"},
    {"frame_units", "RANGE"},
    {"frame_units", "GROUPS"},
    {"frame_bound", "CURRENT ROW"},
    {"frame_bound", "UNBOUNDED PRECEDING"},
    {"frame_bound", "UNBOUNDED FOLLOWING"},
    {"frame_bound", "{int} PRECEDING"},
    {"frame_bound", "{int} FOLLOWING"},
    {"frame_exclusion", "EXCLUDE CURRENT ROW"},
    {"frame_exclusion", "EXCLUDE GROUP"},
    {"frame_exclusion", "EXCLUDE TIES"},
    {"frame_exclusion", "EXCLUDE NO OTHERS"},
    {"order_item", "{expr}"},
    {"order_item", "{expr} ASC"},
    {"order_item", "{expr} DESC NULLS FIRST"},
    {"order_item", "{expr} NULLS LAST"},
    {"order_item", "{keyword_column}{? DESC}"},

    // ---- types, literals and names
    {"type", "INT"},
    {"type", "VARCHAR(10)"},
    {"type", "DECIMAL(10, 2)"},
    {"type", "ARRAY<INT>"},
    {"type", "STRUCT<a INT, b ARRAY<STRING>>"},
    {"type", "INT[]"},
    {"type", "TIMESTAMP WITH TIME ZONE"},
    {"type", "DOUBLE PRECISION"},
    {"type", "date"},
    {"literal", "{int}"},
    {"literal", "{string}"},
    {"literal", "2.5"},
    {"literal", ".5"},
    {"literal", "1e3"},
    {"literal", "NULL"},
    {"literal", "TRUE"},
    {"literal", "FALSE"},
    {"literal", "DATE '2024-01-01'"},
    {"literal", "TIMESTAMP '2024-01-01 00:00:00'"},
    {"literal", "X'0f'"},
    {"literal", "B'01'"},
    {"literal", "E'a\\\\'b'"},
    {"literal", "N'n'"},
    {"literal", "U&'u'"},
    {"literal", "$$d$$"},
    {"literal", "r'^\\d+$'"},
    {"literal", "R\"x\\y\""},
    {"literal", "b'ab'"},
    {"literal", "rb'\\x00'"},
    {"literal", "Br\"q\""},
    {"literal", "'''it's'''"},
    {"literal", "\"\"\"a \"b\"\nc\"\"\""},
    {"literal", "'one '\n  'line'"},
    {"literal", "$q$ x $q$"},
    {"literal", "?"},
    {"literal", "$1"},
    {"literal", ":p"},
    {"int", "1"},
    {"int", "0"},
    {"int", "42"},
    {"string", "'x'"},
    {"string", "'it''s'"},
    {"string", "''"},
    {"string", "'$.a'"},
    // Words that are keywords only where the grammar asks for them.
    {"bare_alias", "any"},
    {"bare_alias", "start"},
    {"bare_alias", "connect"},
    {"bare_alias", "global"},
    {"bare_alias", "settings"},
    {"bare_alias", "final"},
    {"bare_alias", "sample"},
    {"bare_alias", "apply"},
    // Reserved words that name a column where no clause of theirs can begin, and the first part
    // of a dotted name or a CTE's name.
    {"keyword_column", "desc"},
    {"keyword_column", "asc"},
    {"keyword_column", "left"},
    {"keyword_column", "right"},
    {"keyword_name", "order"},
    {"keyword_name", "left"},
    {"keyword_name", "right"},
    {"keyword_name", "pivot"},
    {"function", "f"},
    {"function", "coalesce"},
    {"function", "my_fn"},
    {"function", "\"Quoted Fn\""},
    {"function", "explode"},
    // A window applies to a call: exists((SELECT ...)) and array((SELECT ...)) are none.
    {"window_function", "f"},
    {"window_function", "lag"},
    {"window_function", "\"Quoted Fn\""},
    {"generator", "explode"},
    {"generator", "posexplode"},
    {"generator", "inline"},
    {"generator", "stack"},
    {"function", "{special_function}"},
    // Words with a reading of their own, called as any function is.
    {"special_function", "extract"},
    {"special_function", "OVERLAY"},
    {"special_function", "substring"},
    {"special_function", "trim"},
    {"special_function", "cast"},
    {"special_function", "try_cast"},
    {"special_function", "safe_cast"},
    {"special_function", "exists"},
    {"special_function", "array"},
    {"special_function", "json_value"},
    {"special_function", "json_object"},
    {"name", "a"},
    {"name", "b"},
    {"name", "orders"},
    {"name", "customer_id"},
    {"name", "x1"},
    {"name", "\"Mixed Case\""},
    {"name", "\"a\"\"b\""},
    {"name", "\"select\""},
    {"name", "\"from\""},
    {"name", "\"order\""},
    {"name", "\"join\""},
    {"name", "`group`"},
    {"name", "`x``y`"},
    {"name", "\"1st\""},
    {"name", "\"ANY\""},
    {"name", "\"connect\""},
    {"name", "date"},
    {"name", "key"},
    {"name", "value"},
    {"name", "first"},
    {"name", "year"},
    {"name", "sample"},
    {"name", "start"},
    {"name", "global"},
    {"name", "settings"},
    {"name", "café"},
    {"name", "\"naïve name\""},
    {"name", "_x$1"},
    {"name", "1688_price"},
    {"name", "3d_views"},
    // A line comment carries its line break; "#" before a blank or a line break starts one.
    {"comment", "-- note\n"},
    {"comment", "# note\n"},
    {"comment", "/* note */"},
    {"comment", "#\n"},
};
// clang-format on

// Where the builder's choices come from. pick(n) is below n.
class ChoiceSource {
  public:
    virtual ~ChoiceSource() = default;
    virtual std::size_t pick(std::size_t n) = 0;
};

// A fixed sequence for a seed (splitmix64), the same on every platform.
class SeededChoices final : public ChoiceSource {
  public:
    explicit SeededChoices(std::uint64_t seed) : state_(seed) {}
    std::size_t pick(std::size_t n) override {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return n == 0 ? 0 : static_cast<std::size_t>(z % n);
    }

  private:
    std::uint64_t state_;
};

// A fuzzer's bytes, one byte a choice; once they run out every choice is the first.
class ByteChoices final : public ChoiceSource {
  public:
    explicit ByteChoices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    void reset(std::span<const std::uint8_t> bytes) {
        bytes_ = bytes;
        next_ = 0;
    }
    std::size_t pick(std::size_t n) override {
        if (n <= 1 || next_ == bytes_.size()) {
            return 0;
        }
        return bytes_[next_++] % n;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

class StatementBuilder {
  public:
    // How deep forms nest inside one another, and how many forms one statement holds at most
    // before the builder takes only the plainest ones.
    static constexpr int max_depth = 14;
    static constexpr int max_forms = 30;

    explicit StatementBuilder(ChoiceSource& choices,
                              std::span<const GrammarForm> grammar = sql_grammar)
        : choices_(choices),
          grammar_(grammar),
          form_height_(grammar.size(), unreachable),
          used_(grammar.size(), false) {
        for (std::size_t i = 0; i < grammar_.size(); ++i) {
            families_[grammar_[i].family].push_back(i);
        }
        compute_heights();
    }

    std::string build() {
        std::string out;
        forms_ = 0;
        expand_family("statement", max_depth, out);
        return out;
    }

    // Whether each form of the grammar, by its row, has been written at least once.
    [[nodiscard]] const std::vector<bool>& used() const { return used_; }

  private:
    static constexpr int unreachable = std::numeric_limits<int>::max() / 2;

    // The end of the template part that starts at `from` (after "{?" or "{*"): its "}".
    static std::size_t part_end(std::string_view form, std::size_t from) {
        int depth = 1;
        for (std::size_t i = from; i < form.size(); ++i) {
            if (form[i] == '\\') {
                ++i;
            } else if (form[i] == '{') {
                ++depth;
            } else if (form[i] == '}' && --depth == 0) {
                return i;
            }
        }
        return form.size();
    }

    // The fewest levels a template part needs below it; optional and repeated parts need none.
    int part_height(std::string_view form) const {
        int height = 0;
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (form[i] == '\\') {
                ++i;
                continue;
            }
            if (form[i] != '{') {
                continue;
            }
            const std::size_t end = part_end(form, i + 1);
            if (form[i + 1] != '?' && form[i + 1] != '*') {
                const auto family = families_.find(form.substr(i + 1, end - i - 1));
                const int below =
                    family == families_.end() ? unreachable : family_height_.at(family->first);
                height = std::max(height, below);
            }
            i = end;
        }
        return height;
    }

    void compute_heights() {
        for (const auto& [family, forms] : families_) {
            family_height_[family] = unreachable;
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& [family, forms] : families_) {
                for (const std::size_t index : forms) {
                    const int height = std::min(unreachable, 1 + part_height(grammar_[index].form));
                    form_height_[index] = height;
                    if (height < family_height_[family]) {
                        family_height_[family] = height;
                        changed = true;
                    }
                }
            }
        }
    }

    void expand_family(std::string_view family, int budget, std::string& out) {
        const auto found = families_.find(family);
        if (found == families_.end()) {
            return;
        }
        ++forms_;
        // The forms that fit the depth left; past the size budget only the first of them.
        std::vector<std::size_t> fitting;
        for (const std::size_t index : found->second) {
            if (form_height_[index] <= budget) {
                fitting.push_back(index);
            }
        }
        if (fitting.empty()) {
            fitting.push_back(found->second.front());
        }
        const std::size_t index =
            forms_ > max_forms ? fitting.front() : fitting[choices_.pick(fitting.size())];
        used_[index] = true;
        expand(grammar_[index].form, budget - 1, out);
    }

    void expand(std::string_view form, int budget, std::string& out) {
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (form[i] == '\\' && i + 1 < form.size()) {
                out += form[++i];
                continue;
            }
            if (form[i] != '{') {
                out += form[i];
                continue;
            }
            const std::size_t end = part_end(form, i + 1);
            const char mark = form[i + 1];
            if (mark == '?' || mark == '*') {
                const std::string_view part = form.substr(i + 2, end - i - 2);
                const bool fits = part_height(part) <= budget && forms_ <= max_forms;
                const std::size_t times = !fits         ? 0
                                          : mark == '?' ? choices_.pick(2)
                                                        : choices_.pick(3);
                for (std::size_t n = 0; n < times; ++n) {
                    expand(part, budget, out);
                }
            } else {
                expand_family(form.substr(i + 1, end - i - 1), budget, out);
            }
            i = end;
        }
    }

    ChoiceSource& choices_;
    std::span<const GrammarForm> grammar_;
    std::map<std::string_view, std::vector<std::size_t>, std::less<>> families_;
    std::map<std::string_view, int, std::less<>> family_height_;
    std::vector<int> form_height_;
    std::vector<bool> used_;
    int forms_ = 0;
};

}  // namespace vesk::test_support
