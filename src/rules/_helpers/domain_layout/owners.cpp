#include "rules/_helpers/domain_layout/owners.hpp"

#include <string>
#include <utility>
#include <vector>

#include "rules/_helpers/domain_layout/shared_prefix.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::domain_layout {

namespace {

// The entries (child name, representative path of the child) of a node's children, in order.
void sibling_entries(const OwnerTree& trees, std::uint32_t node,
                     std::vector<PrefixEntry>& entries) {
    entries.clear();
    for (const std::uint32_t child : trees.children(node)) {
        entries.push_back(
            PrefixEntry{trees.names().node(child).name, trees.representative_path(child)});
    }
}

// A direct model beside child owners: the owner should be a leaf or a branch, not both.
// Fails: models/sales/staging/orders.sql beside models/sales/staging/eu/orders.sql.
// Passes: models/sales/staging/eu/orders.sql beside models/sales/staging/us/orders.sql.
void mixed_owner(const models::RuleMetadata& rule, std::string_view domain_root,
                 std::string_view level, const OwnerTree& trees, std::uint32_t node,
                 FaultCollector& faults) {
    const OwnerNode& held = trees.node(node);
    const auto below = trees.children(node);
    if (held.first_model_path == nullptr || below.empty()) {
        return;
    }
    // The owner components are the node's joined names, sliced from a path that passes it.
    const std::string_view owner = trees.names().joined_text(node);
    const std::string label = trees.names().node(node).parent == no_node
                                  ? text::fill("{}/{}", domain_root, level)
                                  : text::fill("{}/{}/{}", domain_root, level, owner);
    faults.push(evaluation::path_fault(
        *held.first_model_path, rule,
        text::fill("owner {} mixes direct model {} with child-owned model {}", text::quoted(label),
                   text::quoted(*held.first_model_path),
                   text::quoted(trees.representative_path(below.front()))),
        "Keep this owner as a leaf and flatten its child models, or move every direct model into "
        "a meaningfully named child owner."));
}

}  // namespace

void inspect_owner(const SelectedRuleMap& selected, std::string_view domain_root,
                   std::string_view level, std::uint32_t threshold, const OwnerTree& trees,
                   std::uint32_t top, FaultCollector& faults) {
    const models::RuleMetadata* mixed = evaluation::selected_rule(selected, "VTRVR501");
    const models::RuleMetadata* prefix =
        threshold == 0 ? nullptr : evaluation::selected_rule(selected, "VTRVR503");
    if (mixed == nullptr && prefix == nullptr) {
        return;
    }
    std::vector<PrefixEntry> entries;
    // Pre-order: children are pushed last to first, so the first is taken next.
    std::vector<std::uint32_t> stack{top};
    while (!stack.empty()) {
        const std::uint32_t node = stack.back();
        stack.pop_back();
        if (mixed != nullptr) {
            mixed_owner(*mixed, domain_root, level, trees, node, faults);
        }
        if (prefix != nullptr) {
            sibling_entries(trees, node, entries);
            prefix_faults(*prefix, entries, threshold, "owner directories", faults);
        }
        const auto below = trees.children(node);
        for (std::size_t i = below.size(); i-- > 0;) {
            stack.push_back(below[i]);
        }
    }
}

void inspect_prefix_owners(const models::RuleMetadata& rule, const OwnerTree& trees,
                           std::uint32_t top, std::uint32_t threshold, FaultCollector& faults) {
    std::vector<PrefixEntry> entries;
    // Post-order with an explicit stack of (node, index of the next child to enter).
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{top, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const auto below = trees.children(node);
        if (next < below.size()) {
            const std::uint32_t child = below[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        sibling_entries(trees, node, entries);
        prefix_faults(rule, entries, threshold, "domain directories", faults);
        stack.pop_back();
    }
}

}  // namespace vesk::rules::_helpers::domain_layout
