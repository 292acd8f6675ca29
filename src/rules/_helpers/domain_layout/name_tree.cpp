#include "rules/_helpers/domain_layout/name_tree.hpp"

#include <algorithm>
#include <functional>

namespace vesk::rules::_helpers::domain_layout {

namespace {

// 32-bit indices are enough: a node stands for at least one byte of request text and takes
// several times more than that in memory, so memory runs out long before the indices would.
std::uint64_t hash_of(std::uint32_t parent, std::string_view name) {
    // The name's hash and the parent index, mixed with the splitmix64 finaliser: siblings and
    // long chains of equal names (a/a/a/...) still spread over the whole table.
    std::uint64_t h = std::hash<std::string_view>{}(name) + 0x9E3779B97F4A7C15ULL * parent;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

// A slot keeps the hash's high half beside the node index: it picks the slot (so the table
// grows without hashing any name again) and settles most mismatches without a string compare.
constexpr std::uint64_t tag_of(std::uint64_t hash) {
    return hash & 0xFFFFFFFF00000000ULL;
}

constexpr std::size_t home_of(std::uint64_t hash_or_slot, std::size_t mask) {
    return static_cast<std::size_t>(hash_or_slot >> 32) & mask;
}

}  // namespace

std::uint32_t NameTree::add_top() {
    nodes_.push_back(Node{});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::size_t NameTree::slot_of(std::uint32_t parent, std::string_view name,
                              std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = home_of(hash, mask);; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if (held == 0) {
            return slot;
        }
        if (tag_of(held) == tag_of(hash)) {
            const Node& candidate = nodes_[(held & 0xFFFFFFFFULL) - 1];
            if (candidate.parent == parent && candidate.name == name) {
                return slot;
            }
        }
    }
}

void NameTree::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
        if (held == 0) {
            continue;
        }
        std::size_t slot = home_of(held, mask);
        while (slots_[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = held;
    }
}

std::uint32_t NameTree::find(std::uint32_t parent, std::string_view name) const {
    if (slots_.empty()) {
        return no_node;
    }
    const std::uint64_t held = slots_[slot_of(parent, name, hash_of(parent, name))];
    return held == 0 ? no_node : static_cast<std::uint32_t>((held & 0xFFFFFFFFULL) - 1);
}

std::uint32_t NameTree::child(std::uint32_t parent, std::string_view name) {
    if ((linked_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint64_t hash = hash_of(parent, name);
    const std::size_t slot = slot_of(parent, name, hash);
    if (slots_[slot] != 0) {
        return static_cast<std::uint32_t>((slots_[slot] & 0xFFFFFFFFULL) - 1);
    }
    const Node& above = nodes_[parent];
    const std::size_t joined =
        above.parent == no_node ? name.size() : above.joined_length + 1 + name.size();
    nodes_.push_back(Node{parent, name, joined});
    const auto index = static_cast<std::uint32_t>(nodes_.size() - 1);
    slots_[slot] = tag_of(hash) | (static_cast<std::uint64_t>(index) + 1);
    ++linked_;
    return index;
}

void NameTree::finish() {
    // Counting sort by parent keeps each node's children in creation order; each run is then
    // sorted by name, so the cost is near-linear for the many nodes with one child or none.
    child_begin_.assign(nodes_.size() + 1, 0);
    for (const Node& node : nodes_) {
        if (node.parent != no_node) {
            ++child_begin_[node.parent + 1];
        }
    }
    for (std::size_t i = 1; i < child_begin_.size(); ++i) {
        child_begin_[i] += child_begin_[i - 1];
    }
    child_list_.assign(child_begin_.back(), 0);
    std::vector<std::uint32_t> next(child_begin_.begin(), child_begin_.end() - 1);
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent != no_node) {
            child_list_[next[nodes_[i].parent]++] = i;
        }
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const auto first = child_list_.begin() + child_begin_[i];
        const auto last = child_list_.begin() + child_begin_[i + 1];
        if (last - first > 1) {
            std::sort(first, last, [this](std::uint32_t a, std::uint32_t b) {
                return nodes_[a].name < nodes_[b].name;
            });
        }
    }
}

std::span<const std::uint32_t> NameTree::children(std::uint32_t node) const {
    return std::span<const std::uint32_t>(child_list_.data() + child_begin_[node],
                                          child_begin_[node + 1] - child_begin_[node]);
}

std::string_view NameTree::joined_text(std::uint32_t node) const {
    const Node& held = nodes_[node];
    const char* end = held.name.data() + held.name.size();
    return std::string_view(end - held.joined_length, held.joined_length);
}

}  // namespace vesk::rules::_helpers::domain_layout
