// One statement parsed as a query, with the tree the query points into kept alive beside it.
//
//   auto parsed = parse_one_query("SELECT a FROM t");
//   ASSERT_NE(parsed.query, nullptr) << parsed.error;
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sql/main.hpp"

namespace vesk::test_support {

// A parse that must succeed with exactly one query statement; otherwise `query` is null and
// `error` says why.
struct ParsedQuery {
    std::optional<sql::ParsedSql> parsed;
    const sql::Query* query = nullptr;
    std::string error;
};

inline ParsedQuery parse_one_query(std::string_view text) {
    ParsedQuery out;
    auto parsed = sql::parse_sql(text);
    if (!parsed) {
        out.error = parsed.error().message;
        return out;
    }
    if (parsed->statements().size() != 1) {
        out.error = "statements: " + std::to_string(parsed->statements().size());
        return out;
    }
    out.query = sql::node_cast<sql::Query>(parsed->statements()[0]);
    if (out.query == nullptr) {
        out.error = "not a query";
    }
    out.parsed = std::move(parsed.value());
    return out;
}

}  // namespace vesk::test_support
