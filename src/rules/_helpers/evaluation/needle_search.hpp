// Which of many short texts occur in one long text, answered in a single pass over the long
// text: the literal checks ask this of every literal of a model against its authored SQL, and
// one substring search per literal would grow with the product of the two sizes. The needles
// form an Aho-Corasick automaton; time and memory grow with the text plus the needles' bytes.
//
//   NeedleSearch search;
//   std::uint32_t paid = search.add("'paid'");
//   search.run(model.authored_sql);
//   if (search.found(paid)) { ... }
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::rules::_helpers::evaluation {

class NeedleSearch {
  public:
    NeedleSearch();

    // Adds a needle and returns its id; equal needles get one id. Ids stay valid after `run`.
    [[nodiscard]] std::uint32_t add(std::string_view needle);

    // Finds, in one pass, which of the needles added so far occur in `text`, byte for byte.
    void run(std::string_view text);

    // Whether the needle of that id occurred in the text of the last `run`.
    [[nodiscard]] bool found(std::uint32_t id) const { return nodes_[id].found; }

    // Whether `needle` was added and occurred in the text of the last `run`.
    [[nodiscard]] bool occurs(std::string_view needle) const;

  private:
    static constexpr std::uint32_t none = UINT32_MAX;

    struct Node {
        std::uint32_t parent = none;
        std::uint32_t depth = 0;
        std::uint32_t fail = 0;
        // The nearest needle end on the chain of failure links, excluding this node.
        std::uint32_t output = none;
        unsigned char byte = 0;
        bool terminal = false;
        bool found = false;
    };

    // The trie's edges in one open-addressing table keyed by (node, byte).
    struct Edge {
        std::uint64_t key = UINT64_MAX;
        std::uint32_t child = none;
    };

    [[nodiscard]] std::uint32_t child(std::uint32_t node, unsigned char byte) const;
    void insert_edge(std::uint32_t node, unsigned char byte, std::uint32_t child);
    void grow_edges();
    void link();

    std::vector<Node> nodes_;
    // The root's child for every byte, 0 where it has none: most bytes of a text start no
    // needle, and this answers them without a look-up in `edges_`. Filled by `link`.
    std::array<std::uint32_t, 256> root_children_{};
    std::vector<Edge> edges_;
    std::size_t edge_count_ = 0;
    bool linked_ = false;
};

}  // namespace vesk::rules::_helpers::evaluation
