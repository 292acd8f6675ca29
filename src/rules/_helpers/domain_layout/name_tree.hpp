// Trees of named directories or name pieces, kept in one vector: a node links to its parent by
// index, one hash table finds a child by (parent, name), and once the tree is complete every
// node lists its children in byte order of their names. Nothing here recurses and nothing is
// owned node by node, so a tree as deep as the caller's text is built, walked and dropped in
// constant stack.
//
//   NameTree tree;
//   const std::uint32_t top = tree.add_top();
//   tree.child(tree.child(top, "sales"), "eu");
//   tree.finish();
//   for (std::uint32_t child : tree.children(top)) { use(tree.node(child).name); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vesk::rules::_helpers::domain_layout {

inline constexpr std::uint32_t no_node = UINT32_MAX;

class NameTree {
  public:
    struct Node {
        std::uint32_t parent = no_node;  // no_node for a top
        std::string_view name;           // a view into the text the name was read from
        // The length of the names from below the top down to this node, joined with one byte
        // between each two: the node's own name is the last piece of that run.
        std::size_t joined_length = 0;
    };

    // A new top node (a tree of its own in the same arena), nameless.
    std::uint32_t add_top();

    // The child of `parent` named `name`, added when absent. `name` must be a view into a text in
    // which the names of the parent's line sit right before it, one byte apart (as components of
    // one path do), and it must outlive the tree.
    std::uint32_t child(std::uint32_t parent, std::string_view name);

    // The child of `parent` named `name`, or no_node.
    [[nodiscard]] std::uint32_t find(std::uint32_t parent, std::string_view name) const;

    // Lists every node's children in byte order of their names; call once all nodes are in.
    void finish();

    // The children in byte order of their names (after `finish`).
    [[nodiscard]] std::span<const std::uint32_t> children(std::uint32_t node) const;

    [[nodiscard]] const Node& node(std::uint32_t index) const { return nodes_[index]; }
    [[nodiscard]] std::size_t size() const { return nodes_.size(); }

    // The names from below the top down to `node` as one text, sliced from the text that the
    // node's own name was read from (so "sales/eu" for the node eu below sales, with "/" as
    // that text had it); empty for a top.
    [[nodiscard]] std::string_view joined_text(std::uint32_t node) const;

  private:
    [[nodiscard]] std::size_t slot_of(std::uint32_t parent, std::string_view name,
                                      std::uint64_t hash) const;
    void grow();

    std::vector<Node> nodes_;
    // Open addressing with linear probing: 0 is free, else (node index + 1) in the low half and
    // the hash's high half above it, so most mismatches are settled without a string compare.
    std::vector<std::uint64_t> slots_;
    std::size_t linked_ = 0;  // nodes in the table
    // Children in byte order, node by node: those of node i are
    // child_list_[child_begin_[i] .. child_begin_[i + 1]).
    std::vector<std::uint32_t> child_begin_;
    std::vector<std::uint32_t> child_list_;
};

}  // namespace vesk::rules::_helpers::domain_layout
