// The Comparisons walk. Each comparison's fact reads the part of the walk below its node, so
// the walk notes, for every node it meets, how many entries each list held before that node;
// a fact's slices are then the entries between its node and the end of its subtree. That end
// is the right operand's index plus the right operand's size, counted when the right operand
// is met: right operands are parsed one precedence level tighter, so a node lies in the right
// operand of only as many comparisons as the nesting limit allows, and counting stays linear.
#include <atomic>
#include <cstdint>
#include <limits>

#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

std::atomic<std::uint64_t> next_serial{1};

// =, <>, <, >, <=, >= (also written ==, !=); <=> and the rest are not comparisons here.
const sql::BinaryOperation* comparison(const sql::Node& node) {
    const auto* binary = sql::node_cast<sql::BinaryOperation>(&node);
    if (binary == nullptr || binary->left == nullptr || binary->right == nullptr) {
        return nullptr;
    }
    switch (binary->op) {
        case sql::BinaryOperator::Equal:
        case sql::BinaryOperator::NotEqual:
        case sql::BinaryOperator::Less:
        case sql::BinaryOperator::Greater:
        case sql::BinaryOperator::LessEqual:
        case sql::BinaryOperator::GreaterEqual:
            return binary;
        default:
            return nullptr;
    }
}

std::size_t subtree_size(const sql::Node& node) {
    std::size_t size = 0;
    sql::walk(node, [&size](const sql::Node&) {
        ++size;
        return sql::WalkControl::Continue;
    });
    return size;
}

bool is_string_literal_node(const sql::Node& node) {
    const auto* literal = sql::node_cast<sql::Literal>(&node);
    return literal != nullptr && sql::is_string_literal(literal->literal_kind);
}

constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();

}  // namespace

Comparisons::Comparisons(std::shared_ptr<const SourceContext> context,
                         std::vector<ComparisonFact>& out)
    : values_(std::make_shared<ComparisonValues>()), out_(out) {
    values_->context = std::move(context);
    values_->serial = next_serial.fetch_add(1, std::memory_order_relaxed);
}

sql::WalkControl Comparisons::visit(const sql::Node& expression) {
    const std::size_t at = counts_.size();
    if (!awaiting_right_.empty()) {
        Open& open = open_[awaiting_right_.back()];
        if (static_cast<const sql::BinaryOperation*>(open.node)->right == &expression) {
            open.right_at = at;
            open.end = at + subtree_size(expression);
            awaiting_right_.pop_back();
        }
    }
    counts_.push_back({values_->identifiers.size(), values_->string_values.size(),
                       values_->numeric_values.size(), values_->columns.size(), string_literals_});
    Values(*values_).visit(expression);
    if (std::optional<ColumnFact> column = direct_column(expression)) {
        values_->columns.push_back(std::move(*column));
    }
    if (is_string_literal_node(expression)) {
        ++string_literals_;
    }
    if (comparison(expression) != nullptr) {
        open_.push_back({&expression, at, kUnknown, kUnknown});
        awaiting_right_.push_back(open_.size() - 1);
    }
    return sql::WalkControl::Continue;
}

void Comparisons::finish() {
    const std::size_t total = counts_.size();
    counts_.push_back({values_->identifiers.size(), values_->string_values.size(),
                       values_->numeric_values.size(), values_->columns.size(), string_literals_});
    const std::shared_ptr<const ComparisonValues> shared = values_;
    out_.reserve(out_.size() + open_.size());
    for (const Open& open : open_) {
        const auto& binary = static_cast<const sql::BinaryOperation&>(*open.node);
        // Every right operand is met by the walk; the fallbacks only keep indexes in range.
        const std::size_t end = open.end == kUnknown ? total : open.end;
        const std::size_t right_at = open.right_at == kUnknown ? end : open.right_at;
        const Counts& first = counts_[open.at];
        const Counts& left = counts_[open.at + 1];
        const Counts& right = counts_[right_at];
        const Counts& last = counts_[end];

        const bool left_wrapped = !direct_column(*binary.left).has_value();
        const bool right_wrapped = !direct_column(*binary.right).has_value();
        EntryRange columns;
        if (left_wrapped || right_wrapped) {
            columns.begin = left_wrapped ? left.columns : right.columns;
            columns.end = right_wrapped ? last.columns : right.columns;
        }
        const bool wraps_string =
            (!direct_string_literal(*binary.left) &&
             right.string_literals > left.string_literals) ||
            (!direct_string_literal(*binary.right) && last.string_literals > right.string_literals);

        out_.emplace_back(
            widen(binary.position), shared, EntryRange{first.identifiers, last.identifiers},
            EntryRange{first.string_values, last.string_values},
            EntryRange{first.numeric_values, last.numeric_values}, columns, wraps_string);
    }
    open_.clear();
    awaiting_right_.clear();
}

void comparison_facts(const sql::Node& start, const std::shared_ptr<const SourceContext>& context,
                      std::vector<ComparisonFact>& out) {
    Comparisons walk(context, out);
    sql::walk(start, walk);
    walk.finish();
}

}  // namespace vesk::rules::_helpers::evaluation
