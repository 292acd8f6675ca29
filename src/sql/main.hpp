// The SQL layer's entry points: parse a model's SQL text into statement trees with a generic,
// dialect-neutral grammar, render a tree back to SQL text, and walk the expressions of a tree.
//
//   auto parsed = parse_sql(model.query_sql);
//   if (!parsed) return fail(parsed.error().message);
//   for (const Node* statement : parsed->statements()) { if (node_cast<Query>(statement)) ... }
//   walk(*select->where, [&](const Node& e) { ...; return WalkControl::Continue; });
#pragma once

#include <expected>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "sql/ast.hpp"
#include "sql/errors.hpp"

namespace vesk::sql {

// Statements nest at most this deep. One level is one syntactic nesting: a statement's query
// is level 1, and each part written inside another adds one: a query in parentheses (subquery,
// CTE, derived table), a parenthesized expression, tuple or join, a call's arguments, a CASE,
// an array or struct literal, a subscript, the operand of a prefix operator (-, NOT, ...), of
// AT TIME ZONE or of INTERVAL, a ternary's middle operand, a type's arguments. The expressions
// and relations of a query's own clauses stand at the query's level. Deeper text fails to
// parse, so parsing needs only a small, known stack. Chains are not nesting, however long:
// a + b + ..., S1 UNION ALL S2 ..., a JOIN b JOIN c ..., x::t::u, CASE ... ELSE CASE ... END
// END and c1 ? a : c2 ? b : d. Their trees are deep without limit, which is why rendering and
// walking keep their own stacks; code that recurses over a tree must do the same.
inline constexpr int max_nesting_depth = 50;

// The statements of one text and the arena that holds their trees (and a copy of the text that
// names and literals point into). Moving it keeps every node where it is.
class ParsedSql {
  public:
    [[nodiscard]] NodeList statements() const { return statements_; }
    [[nodiscard]] std::string_view text() const { return text_; }

  private:
    friend std::expected<ParsedSql, ParseError> parse_sql(std::string_view text);
    ParsedSql() = default;

    std::unique_ptr<std::pmr::memory_resource> arena_;
    std::string_view text_;
    NodeList statements_;
};

// Statements separated by ";" (a trailing ";" is fine; empty text or only comments gives none).
// Each is a Query or an OtherStatement.
//
// T-SQL's bracket-quoted names ([dbo].[orders], [order id], t.[name]) are read without ever
// changing the meaning of a text that parses otherwise: "[" opens an array literal or a
// subscript, as in the other dialects, and only when the text does not parse that way and holds
// a "[" is it read a second time, with every "[...]" a quoted name wherever a name may stand.
// That reading goes statement by statement: a statement that parses on its own with brackets as
// arrays keeps that reading, and only the others take theirs as names. The second reading also
// fails when one of its statements renders to a text that does not read back the same (a bracket
// name standing where the usual reading sees the rest of a comment); when it fails, the first
// reading's message stands.
//
// BigQuery's triple-quoted strings ('''..''', """..""") are read the same way: only a text that
// does not parse with three quotes read as doubled quotes, and holds three in a row, is read
// again with them as triple-quoted strings (see tokenizer.hpp); each statement of that reading
// must render to a text that reads back the same.
[[nodiscard]] std::expected<ParsedSql, ParseError> parse_sql(std::string_view text);

// Any node (a statement, query, body, relation or expression) as SQL text in one canonical form:
// keywords upper-case, names and literals as written (quoted names in their quotes, inner quotes
// doubled), tokens separated by single spaces except none after "(" or before ")" and none
// around ".", "::", "[" and "]", ", " between list items, and calls written name(arg, arg).
// Comments are not kept. Parsing the text again gives a tree that renders the same. A statement
// whose strings were read with backslash escapes ('it\'s') renders them as written unless its
// text, read alone, would be read without escapes (a string 'a\' -- ' holds a comment opener
// there): then its escaped quotes are written doubled ('a'' -- '), which read the same either
// way. The tree keeps every literal as written.
[[nodiscard]] std::string render(const Node& node);
// A possibly qualified name: its parts joined by ".", quoted parts in their quotes.
[[nodiscard]] std::string render_name(Name name);
[[nodiscard]] std::string render_ident(const Ident& ident);

enum class WalkControl { Continue, Stop };

class ExpressionVisitor {
  public:
    virtual ~ExpressionVisitor() = default;
    virtual WalkControl visit(const Node& expression) = 0;
};

// Calls the visitor on every expression node from `start` down (`start` included when it is an
// expression), each node before its children and children in source order, also inside
// subqueries: their CTEs, projections, FROM relations and table-function arguments, join
// conditions, filters, groupings, windows, ORDER BY and LIMIT. Names, aliases, types and
// wildcards are not expression nodes. Stop ends the whole walk at once and is returned.
WalkControl walk(const Node& start, ExpressionVisitor& visitor);

template <typename Hook>
requires std::is_invocable_r_v<WalkControl, Hook&, const Node&> WalkControl walk(const Node& start,
                                                                                 Hook&& hook) {
    struct HookVisitor final : ExpressionVisitor {
        explicit HookVisitor(Hook& h) : hook(h) {}
        WalkControl visit(const Node& expression) override { return hook(expression); }
        Hook& hook;
    } visitor(hook);
    return walk(start, static_cast<ExpressionVisitor&>(visitor));
}

}  // namespace vesk::sql
