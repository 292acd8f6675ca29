// The Comparisons walk. Each comparison's fact reads the part of the walk below its node, so
// the walk notes how many entries each list held when it reached the comparison, its right
// operand, and the first node past its subtree; the fact's slices lie between those counts.
// Where the subtree ends is known once the right operand is reached: the right operand's
// index plus its size. Right operands are parsed one precedence level tighter, so a node lies
// in the right operand of only as many comparisons as the nesting limit allows, and counting
// their sizes stays linear. Nodes outside every comparison are passed over.
#include <atomic>
#include <cstdint>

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
    return is_comparison(binary->op) ? binary : nullptr;
}

// The number of expression nodes a walk from `node` visits.
std::size_t subtree_size(const sql::Node& node) {
    switch (node.kind) {
        case sql::NodeKind::Identifier:
        case sql::NodeKind::CompoundIdentifier:
        case sql::NodeKind::Literal:
        case sql::NodeKind::TypedString:
            return 1;
        default:
            break;
    }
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

}  // namespace

Comparisons::Comparisons(std::shared_ptr<const SourceContext> context,
                         std::vector<ComparisonFact>& out)
    : context_(std::move(context)), out_(out) {}

Comparisons::Counts Comparisons::counts() const {
    return {values_->identifiers.size(), values_->string_values.size(),
            values_->numeric_values.size(), values_->columns.size(), string_literals_};
}

sql::WalkControl Comparisons::visit(const sql::Node& expression) {
    const std::size_t at = visited_++;
    // Subtrees that end here. The open ends belong to comparisons above this node, the nearest
    // (and smallest) on top.
    while (!awaiting_end_.empty() && open_[awaiting_end_.back()].end == at) {
        Open& open = open_[awaiting_end_.back()];
        open.last = counts();
        open.last_seen = true;
        awaiting_end_.pop_back();
    }
    if (!awaiting_right_.empty() && open_[awaiting_right_.back()].node->right == &expression) {
        Open& open = open_[awaiting_right_.back()];
        open.right = counts();
        open.right_seen = true;
        open.end = at + subtree_size(expression);
        awaiting_end_.push_back(awaiting_right_.back());
        awaiting_right_.pop_back();
    }
    const sql::BinaryOperation* binary = comparison(expression);
    if (binary == nullptr && awaiting_right_.empty() && awaiting_end_.empty()) {
        return sql::WalkControl::Continue;  // below no comparison
    }
    if (binary != nullptr) {
        if (values_ == nullptr) {
            values_ = std::make_shared<ComparisonValues>();
            values_->context = context_;
            values_->serial = next_serial.fetch_add(1, std::memory_order_relaxed);
        }
        // A comparison node adds no value of its own: its counts are its left operand's too.
        open_.push_back({binary, counts(), {}, {}, 0, false, false});
        awaiting_right_.push_back(open_.size() - 1);
        return sql::WalkControl::Continue;
    }
    Values(*values_).visit(expression);
    if (std::optional<ColumnFact> column = direct_column(expression)) {
        values_->columns.push_back(std::move(*column));
    }
    if (is_string_literal_node(expression)) {
        ++string_literals_;
    }
    return sql::WalkControl::Continue;
}

void Comparisons::finish() {
    if (values_ == nullptr) {
        return;
    }
    const Counts total = counts();
    const std::shared_ptr<const ComparisonValues> shared = values_;
    for (Open& open : open_) {
        // The walk meets every right operand and every end but the last; the fallbacks only
        // keep the counts in order.
        if (!open.last_seen) {
            open.last = total;
        }
        if (!open.right_seen) {
            open.right = open.last;
        }
        const bool left_wrapped = !direct_column(*open.node->left).has_value();
        const bool right_wrapped = !direct_column(*open.node->right).has_value();
        EntryRange columns;
        if (left_wrapped || right_wrapped) {
            columns.begin = left_wrapped ? open.first.columns : open.right.columns;
            columns.end = right_wrapped ? open.last.columns : open.right.columns;
        }
        const bool wraps_string = (!direct_string_literal(*open.node->left) &&
                                   open.right.string_literals > open.first.string_literals) ||
                                  (!direct_string_literal(*open.node->right) &&
                                   open.last.string_literals > open.right.string_literals);
        out_.emplace_back(widen(open.node->position), shared,
                          EntryRange{open.first.identifiers, open.last.identifiers},
                          EntryRange{open.first.string_values, open.last.string_values},
                          EntryRange{open.first.numeric_values, open.last.numeric_values}, columns,
                          wraps_string);
    }
    open_.clear();
    awaiting_right_.clear();
    awaiting_end_.clear();
}

void comparison_facts(const sql::Node& start, const std::shared_ptr<const SourceContext>& context,
                      std::vector<ComparisonFact>& out) {
    Comparisons walk(context, out);
    sql::walk(start, walk);
    walk.finish();
}

}  // namespace vesk::rules::_helpers::evaluation
