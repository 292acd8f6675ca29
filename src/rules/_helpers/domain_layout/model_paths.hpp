// Placing a model path below a configured domain root and level. A path
// "models/<domain root>/<level>/<owner path>/<file>" may be read in several ways; each way is
// a `ResolvedModelPath`, and a model resolves when exactly one way exists.
//
//   const SplitLayout layout(request.config.layout);
//   CandidateMap candidates;
//   resolve_model_path(components, layout, candidates);
//   if (candidates.size() == 1) place(candidates.front());
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "models/configuration/config.hpp"
#include "rules/_helpers/domain_layout/name_tree.hpp"

namespace vesk::rules::_helpers::domain_layout {

// The configured levels and domain roots, each split into components once per call and kept as
// a tree of components, so that a path is matched against all of them in one walk from each
// start instead of trying every level and root there.
class SplitLayout {
  public:
    explicit SplitLayout(const models::LayoutConfig& layout);

    [[nodiscard]] bool has_domain_roots() const { return has_domain_roots_; }

    // Calls found(level index, number of level components) for every level whose components
    // equal components[start ..] and end before components[end], shortest first.
    template <typename Found>
    void match_levels(std::span<const std::string_view> components, std::size_t start,
                      std::size_t end, Found&& found) const {
        std::uint32_t node = level_top_;
        for (std::size_t i = start; i < end; ++i) {
            node = levels_.find(node, components[i]);
            if (node == no_node) {
                return;
            }
            if (level_at_[node] != no_level) {
                found(level_at_[node], i + 1 - start);
            }
        }
    }

    // Calls found(number of root components) for every domain root whose components equal
    // components[1 ..] and end before components[end], shortest first.
    template <typename Found>
    void match_domain_roots(std::span<const std::string_view> components, std::size_t end,
                            Found&& found) const {
        std::uint32_t node = root_top_;
        for (std::size_t i = 1; i < end; ++i) {
            node = roots_.find(node, components[i]);
            if (node == no_node) {
                return;
            }
            if (root_ends_[node]) {
                found(i);
            }
        }
    }

  private:
    static constexpr std::size_t no_level = SIZE_MAX;

    bool has_domain_roots_;
    NameTree levels_;
    std::uint32_t level_top_;
    // Per node of levels_: the first configured level that ends there (equal texts collapse).
    std::vector<std::size_t> level_at_;
    NameTree roots_;
    std::uint32_t root_top_;
    std::vector<bool> root_ends_;
};

// One way of placing a model path: every text is a view into the path or the configuration.
struct ResolvedModelPath {
    std::size_t start = 0;         // index of the level's first component
    std::string_view domain_root;  // components 1 .. start - 1, sliced from the path
    std::string_view level;        // the configured level's text
    std::size_t owner_begin = 0;   // index of the first owner component
    std::size_t owner_end = 0;     // index of the file name
    [[nodiscard]] std::size_t ownership_depth() const { return owner_end - owner_begin; }
};

// The candidates of one model path, kept in the order of (domain root, level): a shorter domain
// root is a proper prefix of a longer one, so that order is the start index, then the level's
// text. An equal candidate replaces the one present, so equal candidates collapse.
class CandidateMap {
  public:
    void clear() { candidates_.clear(); }
    void insert(const ResolvedModelPath& candidate);
    [[nodiscard]] std::size_t size() const { return candidates_.size(); }
    [[nodiscard]] const ResolvedModelPath& front() const { return candidates_.front(); }
    [[nodiscard]] auto begin() const { return candidates_.begin(); }
    [[nodiscard]] auto end() const { return candidates_.end(); }

  private:
    std::vector<ResolvedModelPath> candidates_;
};

// Adds the candidate whose level (of `level_length` components) starts at `start`, unless its
// domain root is the empty text.
void add_model_path_candidate(CandidateMap& map, std::span<const std::string_view> components,
                              std::size_t file_index, std::size_t start, std::string_view level,
                              std::size_t level_length);

// Fills `map` (cleared first) with every candidate of a path already split into `components`.
// A path is unresolved when it has fewer than three components or does not start with "models".
void resolve_model_path(std::span<const std::string_view> components, const SplitLayout& layout,
                        const models::LayoutConfig& config, CandidateMap& map);

}  // namespace vesk::rules::_helpers::domain_layout
