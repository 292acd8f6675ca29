// Constant truth of a condition. AND, OR and IS TRUE chains are left-deep without limit in the
// parser's trees, so the evaluation keeps its own stack: operands are pushed, and an operator
// is applied once the values of its operands are on the value stack.
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/_helpers/evaluation/expression_facts.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// Three-valued NOT: an undetermined operand stays undetermined.
Truth negation(Truth value) {
    switch (value) {
        case Truth::True:
            return Truth::False;
        case Truth::False:
            return Truth::True;
        case Truth::Undetermined:
            return Truth::Undetermined;
    }
    return Truth::Undetermined;
}

// Three-valued AND: one False decides even beside an undetermined side, so False AND x is False
// while True AND x is Undetermined.
Truth both(Truth left, Truth right) {
    if (left == Truth::False || right == Truth::False) {
        return Truth::False;
    }
    return left == Truth::True && right == Truth::True ? Truth::True : Truth::Undetermined;
}

// The OR dual: one True decides, and only two Falses give False.
Truth either(Truth left, Truth right) {
    if (left == Truth::True || right == Truth::True) {
        return Truth::True;
    }
    return left == Truth::False && right == Truth::False ? Truth::False : Truth::Undetermined;
}

Truth truth(bool value) {
    return value ? Truth::True : Truth::False;
}

// A signed decimal integer within the signed 128-bit range, kept as its digits: the magnitude
// without leading zeros ("0" for zero) and whether it is below zero.
struct Integer {
    bool negative = false;
    // A view into the text given to read_integer, so an Integer must not outlive that text.
    std::string_view magnitude;
};

// 2^127 - 1 and 2^127: the largest magnitudes of the two signs.
constexpr std::string_view kLargestPositive = "170141183460469231731687303715884105727";
// The negative bound is one larger, so the smallest signed 128-bit value reads while its positive
// counterpart does not.
constexpr std::string_view kLargestNegative = "170141183460469231731687303715884105728";

// Compares two magnitudes without leading zeros.
int compare_magnitudes(std::string_view left, std::string_view right) {
    // Without leading zeros the longer magnitude is the larger, so 100 beats 99 by length alone.
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    // At equal lengths, digit-by-digit order matches numeric order.
    const int order = left.compare(right);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// An optional sign, then one or more ASCII digits and nothing else, within range.
std::optional<Integer> read_integer(std::string_view text) {
    // +007 reads as 7 and -0 as zero. An empty text, a lone sign, 1.5 and 1e3 are all rejected.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const std::size_t first = text.find_first_not_of('0');
    // A run of zeros such as 000 becomes the magnitude 0.
    const std::string_view magnitude = first == std::string_view::npos ? "0" : text.substr(first);
    if (compare_magnitudes(magnitude, negative ? kLargestNegative : kLargestPositive) > 0) {
        return std::nullopt;
    }
    // -0 loses its sign so that it compares equal to 0.
    return Integer{negative && magnitude != "0", magnitude};
}

// The signs decide first; within one sign, the magnitude order is flipped for negatives. For -5
// against -3 the magnitudes give 1, which is negated to -1.
int compare_integers(const Integer& left, const Integer& right) {
    if (left.negative != right.negative) {
        return left.negative ? -1 : 1;
    }
    const int order = compare_magnitudes(left.magnitude, right.magnitude);
    return left.negative ? -order : order;
}

// Turns a three-way order into the comparison's truth. Any operator other than the six comparisons
// is undetermined.
Truth by_order(sql::BinaryOperator op, int order) {
    switch (op) {
        case sql::BinaryOperator::Equal:
            return truth(order == 0);
        case sql::BinaryOperator::NotEqual:
            return truth(order != 0);
        case sql::BinaryOperator::Less:
            return truth(order < 0);
        case sql::BinaryOperator::Greater:
            return truth(order > 0);
        case sql::BinaryOperator::LessEqual:
            return truth(order <= 0);
        case sql::BinaryOperator::GreaterEqual:
            return truth(order >= 0);
        default:
            return Truth::Undetermined;
    }
}

// Both sides need a static value. Two numbers are compared as integers, two booleans are compared
// only for = and <>, and any other pairing is Undetermined.
Truth compare(const sql::BinaryOperation& comparison) {
    const std::optional<StaticValue> left = static_value(*comparison.left);
    const std::optional<StaticValue> right = static_value(*comparison.right);
    if (!left || !right) {
        return Truth::Undetermined;
    }
    const auto* left_number = std::get_if<StaticNumber>(&*left);
    const auto* right_number = std::get_if<StaticNumber>(&*right);
    if (left_number != nullptr && right_number != nullptr) {
        // Numbers with identical text are equal without parsing, even when read_integer would
        // reject them.
        if (left_number->text == right_number->text) {
            return by_order(comparison.op, 0);
        }
        const std::optional<Integer> left_integer = read_integer(left_number->text);
        const std::optional<Integer> right_integer = read_integer(right_number->text);
        // Decimals, exponents, out-of-range values, and unequal texts such as 1.0 against 1 stay
        // Undetermined.
        if (!left_integer || !right_integer) {
            return Truth::Undetermined;
        }
        return by_order(comparison.op, compare_integers(*left_integer, *right_integer));
    }
    const bool* left_boolean = std::get_if<bool>(&*left);
    const bool* right_boolean = std::get_if<bool>(&*right);
    if (left_boolean == nullptr || right_boolean == nullptr) {
        return Truth::Undetermined;
    }
    if (comparison.op == sql::BinaryOperator::Equal) {
        return truth(*left_boolean == *right_boolean);
    }
    if (comparison.op == sql::BinaryOperator::NotEqual) {
        return truth(*left_boolean != *right_boolean);
    }
    // Ordering booleans, as in TRUE > FALSE, is left undetermined.
    return Truth::Undetermined;
}

// IS TRUE and IS NOT FALSE keep the value; IS FALSE and IS NOT TRUE negate it.
bool keeps_value(const sql::IsTest& test) {
    // For IS NOT FALSE, what is False and negated is true, so false != true keeps the value. IS
    // FALSE gives false != false and negates.
    return (test.what == sql::IsWhat::True) != test.negated;
}

}  // namespace

// The six operators that by_order decides.
bool is_comparison(sql::BinaryOperator op) {
    switch (op) {
        case sql::BinaryOperator::Equal:
        case sql::BinaryOperator::NotEqual:
        case sql::BinaryOperator::Less:
        case sql::BinaryOperator::Greater:
        case sql::BinaryOperator::LessEqual:
        case sql::BinaryOperator::GreaterEqual:
            return true;
        default:
            return false;
    }
}

// Steps form a LIFO stack. AND and OR push their apply step, then the right operand, then the
// left, so the left is evaluated first and its value lands below the right's. For a AND b, the
// apply step replaces both values with both(a, b).
Truth static_boolean(const sql::Node& expression) {
    // A node is pushed once to be looked at, and once more (`apply`) when its value comes from
    // its operands' values.
    struct Step {
        const sql::Node* node;
        bool apply;
    };
    std::vector<Step> steps{{&expression, false}};
    std::vector<Truth> values;
    while (!steps.empty()) {
        // Copied before pop_back, which would end a reference to the element.
        const Step step = steps.back();
        steps.pop_back();
        const sql::Node& node = *step.node;
        if (step.apply) {
            // Only AND and OR binaries are pushed with apply, so anything that is not AND here is
            // OR. The right value is popped and the left value's slot is overwritten.
            if (const auto* binary = sql::node_cast<sql::BinaryOperation>(&node)) {
                const Truth right = values.back();
                values.pop_back();
                const Truth left = values.back();
                values.back() = binary->op == sql::BinaryOperator::And ? both(left, right)
                                                                       : either(left, right);
            } else if (const auto* test = sql::node_cast<sql::IsTest>(&node);
                       test != nullptr && keeps_value(*test)) {
                // the value stays as it is
            } else {
                // NOT and the negating IS tests arrive here.
                values.back() = negation(values.back());
            }
            continue;
        }
        switch (node.kind) {
            case sql::NodeKind::Parenthesized:
                // Parentheses are transparent: only the inner node is evaluated.
                steps.push_back({static_cast<const sql::Parenthesized&>(node).inner, false});
                break;
            case sql::NodeKind::IsTest: {
                const auto& test = static_cast<const sql::IsTest&>(node);
                // Any IS test other than TRUE or FALSE is Undetermined.
                if (test.what == sql::IsWhat::True || test.what == sql::IsWhat::False) {
                    steps.push_back({&node, true});
                    steps.push_back({test.expr, false});
                } else {
                    values.push_back(Truth::Undetermined);
                }
                break;
            }
            case sql::NodeKind::UnaryOperation: {
                const auto& operation = static_cast<const sql::UnaryOperation&>(node);
                // Other unary operators, such as a minus sign, yield no truth.
                if (operation.op == sql::UnaryOperator::Not) {
                    steps.push_back({&node, true});
                    steps.push_back({operation.operand, false});
                } else {
                    values.push_back(Truth::Undetermined);
                }
                break;
            }
            case sql::NodeKind::Literal: {
                // Only a literal whose static value is a boolean counts. Any other static value,
                // or none, is Undetermined.
                const std::optional<StaticValue> value = static_value(node);
                const bool* boolean = value ? std::get_if<bool>(&*value) : nullptr;
                values.push_back(boolean != nullptr ? truth(*boolean) : Truth::Undetermined);
                break;
            }
            case sql::NodeKind::BinaryOperation: {
                const auto& binary = static_cast<const sql::BinaryOperation&>(node);
                if (binary.op == sql::BinaryOperator::And || binary.op == sql::BinaryOperator::Or) {
                    steps.push_back({&node, true});
                    steps.push_back({binary.right, false});
                    steps.push_back({binary.left, false});
                } else if (is_comparison(binary.op)) {
                    // Comparison operands are values, not truths, so compare settles them without
                    // the stack.
                    values.push_back(compare(binary));
                } else {
                    values.push_back(Truth::Undetermined);
                }
                break;
            }
            default:
                // Names, function calls and other nodes have no constant truth here.
                values.push_back(Truth::Undetermined);
                break;
        }
    }
    // A finished walk leaves the root's value as the only entry, and the empty check is a guard.
    return values.empty() ? Truth::Undetermined : values.back();
}

}  // namespace vesk::rules::_helpers::evaluation
