// What a single node stands for: the column it names, the string literal it is, its numeric
// text and its constant value. Parentheses and prefix operators nest at most as deep as the
// parser allows, and every look through them here is a loop.
#include <string>

#include "rules/_helpers/evaluation/expression_facts.hpp"
#include "sql/main.hpp"
#include "text/ascii.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

const sql::Node* without_parentheses(const sql::Node* node) {
    while (const auto* parenthesized = sql::node_cast<sql::Parenthesized>(node)) {
        node = parenthesized->inner;
    }
    return node;
}

bool is_minus(const sql::UnaryOperation& operation) {
    return operation.op == sql::UnaryOperator::Minus;
}

}  // namespace

std::optional<ColumnFact> direct_column(const sql::Node& expression) {
    const sql::Node* node = without_parentheses(&expression);
    if (const auto* identifier = sql::node_cast<sql::Identifier>(node)) {
        return ColumnFact{std::string(identifier->name.text), std::nullopt};
    }
    if (const auto* compound = sql::node_cast<sql::CompoundIdentifier>(node)) {
        const std::size_t parts = compound->parts.size();
        if (parts >= 2) {
            return ColumnFact{std::string(compound->parts[parts - 1].text),
                              text::ascii_lowercase(compound->parts[parts - 2].text)};
        }
    }
    return std::nullopt;
}

std::optional<std::string> direct_string_literal(const sql::Node& expression) {
    const auto* literal = sql::node_cast<sql::Literal>(without_parentheses(&expression));
    if (literal == nullptr || !sql::is_string_literal(literal->literal_kind)) {
        return std::nullopt;
    }
    return sql::render(expression);
}

std::optional<std::string> numeric_value(const sql::Node& expression) {
    std::size_t minuses = 0;
    const sql::Node* node = &expression;
    while (const auto* operation = sql::node_cast<sql::UnaryOperation>(node)) {
        if (!is_minus(*operation)) {
            return std::nullopt;
        }
        ++minuses;
        node = operation->operand;
    }
    const auto* literal = sql::node_cast<sql::Literal>(node);
    if (literal == nullptr || literal->literal_kind != sql::LiteralKind::Number) {
        return std::nullopt;
    }
    return std::string(minuses, '-') + std::string(literal->text);
}

std::optional<StaticValue> static_value(const sql::Node& expression) {
    std::size_t minuses = 0;
    const sql::Node* node = without_parentheses(&expression);
    while (const auto* operation = sql::node_cast<sql::UnaryOperation>(node)) {
        if (!is_minus(*operation)) {
            return std::nullopt;
        }
        ++minuses;
        node = without_parentheses(operation->operand);
    }
    const auto* literal = sql::node_cast<sql::Literal>(node);
    if (literal == nullptr) {
        return std::nullopt;
    }
    if (literal->literal_kind == sql::LiteralKind::Number) {
        return StaticNumber{std::string(minuses, '-') + std::string(literal->text)};
    }
    if (literal->literal_kind == sql::LiteralKind::Boolean && minuses == 0) {
        // The parser keeps TRUE and FALSE as written, in any letter case.
        return text::ascii_lowercase(literal->text) == "true";
    }
    return std::nullopt;
}

}  // namespace vesk::rules::_helpers::evaluation
