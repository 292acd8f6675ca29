// The SQL layer's entry points: parse a model's SQL text into statement trees with a generic,
// dialect-neutral grammar.
//
//   auto parsed = parse_sql(model.query_sql);
//   if (!parsed) return fail(parsed.error().message);
//   for (const Node* statement : parsed->statements()) { if (node_cast<Query>(statement)) ... }
#pragma once

#include <expected>
#include <memory>
#include <memory_resource>
#include <string_view>

#include "sql/ast.hpp"
#include "sql/errors.hpp"

namespace vesk::sql {

// Statements nest at most this deep: one level per entry into the query, expression or FROM
// relation grammar, a statement's query being level 1. Deeper text fails to parse, which keeps
// every recursion over a tree within a known stack.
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

    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_;
    std::string_view text_;
    NodeList statements_;
};

// Statements separated by ";" (a trailing ";" is fine; empty text or only comments gives none).
// Each is a Query or an OtherStatement.
[[nodiscard]] std::expected<ParsedSql, ParseError> parse_sql(std::string_view text);

}  // namespace vesk::sql
