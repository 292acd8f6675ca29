/*
 * Splits sibling names on "_" into a token tree, counts how many names end at or below each node,
 * and turns each branching node with enough names into a shared-prefix fault. The TokenTree
 * constructor builds and finishes its NameTree first, then fills the parallel TokenNode vector in
 * two backward passes. collect_prefix_candidates walks that finished tree post-order, and
 * prefix_faults builds the tree, collects the candidates and pushes one fault per candidate.
 */
#include "rules/_helpers/domain_layout/shared_prefix.hpp"

#include <string>
#include <utility>

#include "rules/_helpers/domain_layout/components.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::domain_layout {

// names_ is declared before root_, so it is already constructed when add_top runs here.
TokenTree::TokenTree(std::span<const PrefixEntry> entries) : root_(names_.add_top()) {
    std::vector<std::string_view> pieces;
    std::vector<std::uint32_t> ends;
    ends.reserve(entries.size());
    for (const PrefixEntry& entry : entries) {
        split_into(entry.name, '_', pieces);
        std::uint32_t node = root_;
        for (const std::string_view piece : pieces) {
            // The pieces are views into entry.name, one "_" apart, as child requires; names with
            // equal leading pieces share nodes, so "sales_eu" and "sales_us" both pass through the
            // node "sales".
            node = names_.child(node, piece);
        }
        // ends[i] is the node where entry i's name ends; duplicate names give the same node.
        ends.push_back(node);
    }
    names_.finish();
    nodes_.resize(names_.size());
    // Walking entries backwards leaves the smallest index in first_own_entry, while every entry
    // adds one to the count: entries 0 and 2 both named "a_b" give first_own_entry 0 and
    // subtree_count 2.
    for (std::size_t i = ends.size(); i-- > 0;) {
        TokenNode& end = nodes_[ends[i]];
        end.first_own_entry = i;
        end.has_own_entries = true;
        ++end.subtree_count;
    }
    // Children sit after their parents in the arena: backwards, each child is complete before
    // it is added into its parent.
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        TokenNode& held = nodes_[i];
        const auto below = names_.children(static_cast<std::uint32_t>(i));
        // An own entry wins over any child's even if the child's came earlier in the input: "a" at
        // entry 1 and "a_b" at entry 0 give node a the entry 1.
        held.first_subtree_entry = held.has_own_entries ? held.first_own_entry
                                   : below.empty()      ? TokenNode::none
                                                        : nodes_[below.front()].first_subtree_entry;
        const std::uint32_t parent = names_.node(static_cast<std::uint32_t>(i)).parent;
        if (parent != no_node) {
            nodes_[parent].subtree_count += held.subtree_count;
        }
    }
}

std::vector<PrefixCandidate> collect_prefix_candidates(const TokenTree& tree,
                                                       std::span<const PrefixEntry> entries,
                                                       std::uint32_t threshold) {
    std::vector<PrefixCandidate> candidates;
    const NameTree& names = tree.names();
    // Post-order with an explicit stack of (node, index of the next child to enter).
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{tree.root(), 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const auto below = names.children(node);
        if (next < below.size()) {
            const std::uint32_t child = below[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        const TokenNode& held = tree.node(node);
        // Names ending at the node count as one extra branch: "sales" and "sales_eu" give the node
        // sales one child plus its own names, so 2 branches.
        const std::size_t branches = below.size() + (held.has_own_entries ? 1 : 0);
        // The root is skipped because its prefix would be empty. With threshold 3, "sales_eu",
        // "sales_us" and "sales_uk" give node sales 3 branches and a count of 3, so one candidate.
        if (node != tree.root() && branches > 1 && held.subtree_count >= threshold) {
            // Every node other than the root lies on some entry's path, so first_subtree_entry is
            // set and the index is in range.
            const PrefixEntry& anchor = entries[held.first_subtree_entry];
            candidates.push_back(
                PrefixCandidate{names.joined_text(node), anchor.path, held.subtree_count});
        }
        stack.pop_back();
    }
    return candidates;
}

void prefix_faults(const models::RuleMetadata& rule, std::span<const PrefixEntry> entries,
                   std::uint32_t threshold, std::string_view label, FaultCollector& faults) {
    // A candidate needs a branching node, so two names at least, and `threshold` names below it.
    if (entries.size() < 2 || entries.size() < threshold) {
        return;
    }
    const TokenTree tree(entries);
    // Candidates come post-order, so a longer prefix is reported before the shorter one that
    // contains it.
    for (const PrefixCandidate& candidate : collect_prefix_candidates(tree, entries, threshold)) {
        faults.push(evaluation::path_fault(
            std::string(candidate.anchor_path), rule,
            text::fill("{} sibling {} encode the implicit owner or bucket {}", candidate.count,
                       label, text::quoted(candidate.prefix)),
            text::fill("Consolidate these siblings beneath {}/, or rename them when the shared "
                       "token prefix is not a real concern.",
                       candidate.prefix)));
    }
}

}  // namespace vesk::rules::_helpers::domain_layout
