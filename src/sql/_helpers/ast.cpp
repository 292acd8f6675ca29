// Names and small facts of the tree's enumerations.
#include "sql/ast.hpp"

#include <cstddef>

namespace vesk::sql {
namespace {

struct NodeKindInfo {
    std::string_view name;
    NodeFamily family;
};

constexpr NodeKindInfo kNodeKinds[] = {
#define VESK_SQL_NODE(name, family) {#name, NodeFamily::family},
#include "sql/node_kinds.def"
#undef VESK_SQL_NODE
};

}  // namespace

std::string_view node_kind_name(NodeKind kind) {
    return kNodeKinds[static_cast<std::size_t>(kind)].name;
}

NodeFamily node_family(NodeKind kind) {
    return kNodeKinds[static_cast<std::size_t>(kind)].family;
}

bool is_string_literal(LiteralKind kind) {
    switch (kind) {
        case LiteralKind::SingleQuoted:
        case LiteralKind::Escaped:
        case LiteralKind::Unicode:
        case LiteralKind::National:
            return true;
        case LiteralKind::Number:
        case LiteralKind::Hex:
        case LiteralKind::Bit:
        case LiteralKind::Raw:
        case LiteralKind::DollarQuoted:
        case LiteralKind::Boolean:
        case LiteralKind::Null:
        case LiteralKind::Placeholder:
            return false;
    }
    return false;
}

std::string_view operator_text(UnaryOperator op) {
    switch (op) {
        case UnaryOperator::Minus:
            return "-";
        case UnaryOperator::Plus:
            return "+";
        case UnaryOperator::Not:
            return "NOT";
        case UnaryOperator::BitwiseNot:
            return "~";
    }
    return {};
}

std::string_view operator_text(BinaryOperator op) {
    switch (op) {
        case BinaryOperator::Or:
            return "OR";
        case BinaryOperator::Xor:
            return "XOR";
        case BinaryOperator::And:
            return "AND";
        case BinaryOperator::Equal:
            return "=";
        case BinaryOperator::NotEqual:
            return "<>";
        case BinaryOperator::Less:
            return "<";
        case BinaryOperator::Greater:
            return ">";
        case BinaryOperator::LessEqual:
            return "<=";
        case BinaryOperator::GreaterEqual:
            return ">=";
        case BinaryOperator::NullSafeEqual:
            return "<=>";
        case BinaryOperator::Concat:
            return "||";
        case BinaryOperator::BitwiseOr:
            return "|";
        case BinaryOperator::BitwiseAnd:
            return "&";
        case BinaryOperator::BitwiseXor:
            return "^";
        case BinaryOperator::ShiftLeft:
            return "<<";
        case BinaryOperator::ShiftRight:
            return ">>";
        case BinaryOperator::JsonGet:
            return "->";
        case BinaryOperator::JsonGetText:
            return "->>";
        case BinaryOperator::JsonPath:
            return "#>";
        case BinaryOperator::JsonPathText:
            return "#>>";
        case BinaryOperator::Contains:
            return "@>";
        case BinaryOperator::ContainedBy:
            return "<@";
        case BinaryOperator::Plus:
            return "+";
        case BinaryOperator::Minus:
            return "-";
        case BinaryOperator::Multiply:
            return "*";
        case BinaryOperator::Divide:
            return "/";
        case BinaryOperator::Modulo:
            return "%";
        case BinaryOperator::RegexMatch:
            return "~";
        case BinaryOperator::RegexIMatch:
            return "~*";
        case BinaryOperator::NotRegexMatch:
            return "!~";
        case BinaryOperator::NotRegexIMatch:
            return "!~*";
        case BinaryOperator::Div:
            return "DIV";
        case BinaryOperator::Mod:
            return "MOD";
    }
    return {};
}

bool takes_constraint(JoinOperator op) {
    return op != JoinOperator::CrossJoin && op != JoinOperator::CrossApply &&
           op != JoinOperator::OuterApply && op != JoinOperator::LateralView &&
           op != JoinOperator::LateralViewOuter;
}

}  // namespace vesk::sql
