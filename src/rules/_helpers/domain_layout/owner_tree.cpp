/*
 * Builds the owner and domain trees on one NameTree arena and keeps a parallel vector of
 * OwnerNode, resized after every insertion so that each NameTree index also indexes nodes_.
 * Placing a path first walks or adds the chain of names below a top, then records the path at the
 * last node. Finishing orders the children and then fills every representative from the bottom up,
 * so it must come after the last path is placed.
 */
#include "rules/_helpers/domain_layout/owner_tree.hpp"

namespace vesk::rules::_helpers::domain_layout {

std::uint32_t OwnerTree::add_top() {
    const std::uint32_t top = names_.add_top();
    // nodes_ must grow with names_, or node(top) would index past the end.
    nodes_.resize(names_.size());
    return top;
}

void OwnerTree::with_path(std::uint32_t top, std::span<const std::string_view> components,
                          const std::string* model_path) {
    std::uint32_t node = top;
    for (const std::string_view component : components) {
        node = names_.child(node, component);
    }
    nodes_.resize(names_.size());
    // Only the first path placed at a node is kept, so request order decides; a later path at the
    // same node is dropped here.
    if (nodes_[node].first_model_path == nullptr) {
        nodes_[node].first_model_path = model_path;
    }
}

void OwnerTree::finish() {
    names_.finish();
    // A child is always added after its parent, so walking the arena backwards meets every
    // child before its parent.
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        OwnerNode& held = nodes_[i];
        if (held.first_model_path != nullptr) {
            held.representative = held.first_model_path;
        } else {
            // After names_.finish() the front child has the byte-smallest name, and its
            // representative is already set because children sit later in the arena.
            const auto below = names_.children(static_cast<std::uint32_t>(i));
            // A node with no own path and no children, such as a top that no path was placed
            // under, keeps a null representative.
            held.representative = below.empty() ? nullptr : nodes_[below.front()].representative;
        }
    }
}

}  // namespace vesk::rules::_helpers::domain_layout
