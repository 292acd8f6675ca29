/*
 * Builds a byte trie of the needles, with its edges in one hash table keyed by node and byte.
 * `link` then gives each node a failure link and an output link. `add` clears the linked flag, so
 * the next `run` rebuilds every link first. `run` walks the text once, falls back along failure
 * links on a mismatch and marks each needle end reachable through output links; `found` and
 * `occurs` read only the marks of the last `run`.
 */
#include "rules/_helpers/evaluation/needle_search.hpp"

#include <algorithm>

namespace vesk::rules::_helpers::evaluation {

namespace {

// The byte fills the low 8 bits, so each (node, byte) pair has its own key: node 3 and byte 0x61
// give 0x361.
std::uint64_t edge_key(std::uint32_t node, unsigned char byte) {
    return (static_cast<std::uint64_t>(node) << 8) | byte;
}

// The mask is the table size minus one, so the size must stay a power of two; it starts at 64 and
// only doubles.
std::size_t edge_slot(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

}  // namespace

NeedleSearch::NeedleSearch() : nodes_(1), edges_(64) {}

std::uint32_t NeedleSearch::child(std::uint32_t node, unsigned char byte) const {
    const std::uint64_t key = edge_key(node, byte);
    const std::size_t mask = edges_.size() - 1;
    // Linear probing stops at the matching key or at the first empty slot; the table is kept at
    // most half full, so an empty slot is always reached.
    for (std::size_t slot = edge_slot(key, mask);; slot = (slot + 1) & mask) {
        if (edges_[slot].key == key) {
            return edges_[slot].child;
        }
        if (edges_[slot].child == none) {
            return none;
        }
    }
}

void NeedleSearch::insert_edge(std::uint32_t node, unsigned char byte, std::uint32_t child_node) {
    // Grows before the table would pass half full: with 64 slots the 33rd edge asks for 66 > 64,
    // so the table doubles to 128.
    if (2 * (edge_count_ + 1) > edges_.size()) {
        grow_edges();
    }
    const std::uint64_t key = edge_key(node, byte);
    const std::size_t mask = edges_.size() - 1;
    std::size_t slot = edge_slot(key, mask);
    while (edges_[slot].child != none) {
        slot = (slot + 1) & mask;
    }
    edges_[slot] = Edge{key, child_node};
    ++edge_count_;
}

void NeedleSearch::grow_edges() {
    std::vector<Edge> old(edges_.size() * 2);
    old.swap(edges_);
    const std::size_t mask = edges_.size() - 1;
    for (const Edge& edge : old) {
        if (edge.child == none) {
            continue;
        }
        std::size_t slot = edge_slot(edge.key, mask);
        while (edges_[slot].child != none) {
            slot = (slot + 1) & mask;
        }
        edges_[slot] = edge;
    }
}

std::uint32_t NeedleSearch::add(std::string_view needle) {
    linked_ = false;
    std::uint32_t node = 0;
    for (const char c : needle) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint32_t next = child(node, byte);
        if (next == none) {
            next = static_cast<std::uint32_t>(nodes_.size());
            Node created;
            created.parent = node;
            created.depth = nodes_[node].depth + 1;
            created.byte = byte;
            nodes_.push_back(created);
            insert_edge(node, byte, next);
        }
        node = next;
    }
    // An empty needle ends at the root, which makes the root terminal.
    nodes_[node].terminal = true;
    return node;
}

bool NeedleSearch::occurs(std::string_view needle) const {
    std::uint32_t node = 0;
    for (const char c : needle) {
        node = child(node, static_cast<unsigned char>(c));
        if (node == none) {
            return false;
        }
    }
    // A prefix of an added needle reaches a node that is not terminal, so it counts as not
    // occurring.
    return nodes_[node].terminal && nodes_[node].found;
}

// Failure links in order of depth, so a node's link is set before any deeper node reads it.
void NeedleSearch::link() {
    std::uint32_t deepest = 0;
    for (const Node& node : nodes_) {
        deepest = std::max(deepest, node.depth);
    }
    // A counting sort: the start of each depth's run, then the nodes in place.
    std::vector<std::size_t> start(static_cast<std::size_t>(deepest) + 2, 0);
    // start[d + 1] counts the nodes of depth d; after the prefix sums, start[d] is where depth d's
    // run begins, so depths 0, 1, 1, 2 give counts 0, 1, 2, 1 and starts 0, 1, 3, 4.
    for (const Node& node : nodes_) {
        ++start[node.depth + 1];
    }
    for (std::size_t depth = 1; depth < start.size(); ++depth) {
        start[depth] += start[depth - 1];
    }
    std::vector<std::uint32_t> order(nodes_.size());
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        order[start[nodes_[i].depth]++] = i;
    }
    for (const std::uint32_t node : order) {
        Node& current = nodes_[node];
        if (current.depth <= 1) {
            current.fail = 0;
        } else {
            // Tries the parent's failure target, then that node's own failure targets, for a child
            // on the same byte, and stops at the root.
            std::uint32_t fallback = nodes_[current.parent].fail;
            std::uint32_t next = child(fallback, current.byte);
            while (next == none && fallback != 0) {
                fallback = nodes_[fallback].fail;
                next = child(fallback, current.byte);
            }
            current.fail = next == none ? 0 : next;
        }
        const Node& fail = nodes_[current.fail];
        // The root has no output; any other node takes its failure target when that target ends a
        // needle, else that target's output.
        current.output = node == 0 ? none : (fail.terminal ? current.fail : fail.output);
    }
    for (unsigned byte = 0; byte < root_children_.size(); ++byte) {
        const std::uint32_t next = child(0, static_cast<unsigned char>(byte));
        root_children_[byte] = next == none ? 0 : next;
    }
    linked_ = true;
}

void NeedleSearch::run(std::string_view text) {
    if (!linked_) {
        link();
    }
    // Marks from the previous run are cleared so `found` reflects only this text.
    for (Node& node : nodes_) {
        node.found = false;
    }
    // The empty needle occurs in every text.
    nodes_[0].found = nodes_[0].terminal;
    if (nodes_.size() == 1) {
        return;
    }
    std::uint32_t state = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (state != 0) {
            std::uint32_t next = child(state, byte);
            // On a mismatch, falls back along failure links; reaching the root leaves the byte to
            // `root_children_` below.
            while (next == none) {
                state = nodes_[state].fail;
                if (state == 0) {
                    break;
                }
                next = child(state, byte);
            }
            if (state != 0) {
                state = next;
            }
        }
        if (state == 0) {
            state = root_children_[byte];
            if (state == 0) {
                continue;
            }
        }
        // Every needle that ends here is on the output chain. Once a node is marked, the rest
        // of its chain is marked too, so each needle is marked once over the whole text.
        std::uint32_t end = nodes_[state].terminal ? state : nodes_[state].output;
        while (end != none && !nodes_[end].found) {
            nodes_[end].found = true;
            end = nodes_[end].output;
        }
    }
}

}  // namespace vesk::rules::_helpers::evaluation
