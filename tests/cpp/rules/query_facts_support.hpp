// Test helpers for the query and expression facts: parse one query and keep its tree alive
// (parse_one_query), and write facts as short texts so a table row can state them in one string.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/_helpers/evaluation/expression_facts.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"
#include "support/parsed_query.hpp"

namespace vesk::rules::_helpers::evaluation::testing {

using test_support::parse_one_query;
using test_support::ParsedQuery;

// A table row: a named query and the facts it must give, written as text.
struct Case {
    std::string_view name;
    std::string_view sql;
    std::string_view expected;
};

// The first expression of interest in a one-SELECT query: its WHERE when it has one,
// otherwise its first projection item.
inline const sql::Node* first_expression(const sql::Query& query) {
    const sql::Select* select = root_select(query);
    if (select == nullptr) {
        return nullptr;
    }
    return select->where != nullptr ? select->where : select->projection[0].expr;
}

inline std::string text_of(const Position& position) {
    return std::to_string(position.line) + ":" + std::to_string(position.column);
}

inline std::string text_of(const ColumnFact& column) {
    return column.qualifier ? *column.qualifier + "." + column.column : column.column;
}

template <typename Range>
std::string joined(const Range& items, std::string_view separator = " ") {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) {
            out += separator;
        }
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>) {
            out += item;
        } else {
            out += text_of(item);
        }
    }
    return out;
}

// "@1:30 s['active'] n[] i[status] w[o.status] ws" (ws only when wrapped_string is set).
inline std::string text_of(const ComparisonFact& fact) {
    std::string out = "@" + (fact.position ? text_of(*fact.position) : std::string("none"));
    out += " s[" + joined(fact.string_values()) + "]";
    out += " n[" + joined(fact.numeric_values()) + "]";
    out += " i[" + joined(fact.identifier_set()) + "]";
    out += " w[" + joined(fact.wrapped_column_set()) + "]";
    if (fact.wrapped_string) {
        out += " ws";
    }
    return out;
}

inline std::string text_of(JoinFact fact) {
    switch (fact) {
        case JoinFact::Cross:
            return "Cross";
        case JoinFact::Unconstrained:
            return "Unconstrained";
        case JoinFact::AlwaysTrue:
            return "AlwaysTrue";
        case JoinFact::Acceptable:
            return "Acceptable";
    }
    return "?";
}

}  // namespace vesk::rules::_helpers::evaluation::testing
