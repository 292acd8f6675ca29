/*
 * Resolves a split model path into its possible (domain root, level) placements. SplitLayout turns
 * the configured levels and roots into two component trees once per call. resolve_model_path walks
 * those trees from the allowed start indices. add_model_path_candidate slices each domain root's
 * text and files the placement into a CandidateMap that stays sorted by (start, level) and
 * collapses duplicates.
 */
#include "rules/_helpers/domain_layout/model_paths.hpp"

#include <algorithm>
#include <tuple>

#include "rules/_helpers/domain_layout/components.hpp"

namespace vesk::rules::_helpers::domain_layout {

// levels_ and roots_ are declared before level_top_ and root_top_, so they already exist when
// these initialisers call add_top on them; reordering the members would break that.
SplitLayout::SplitLayout(const models::LayoutConfig& layout)
    : has_domain_roots_(!layout.domain_roots.empty()),
      level_top_(levels_.add_top()),
      root_top_(roots_.add_top()) {
    std::vector<std::string_view> pieces;
    for (std::size_t index = 0; index < layout.levels.size(); ++index) {
        split_into(layout.levels[index], '/', pieces);
        std::uint32_t node = level_top_;
        for (const std::string_view piece : pieces) {
            node = levels_.child(node, piece);
        }
        // level_at_ grows with the tree so every node has an entry. A set entry is never
        // overwritten, so of two equal levels the lower index wins.
        level_at_.resize(levels_.size(), no_level);
        if (level_at_[node] == no_level) {
            level_at_[node] = index;
        }
    }
    for (const std::string& root : layout.domain_roots) {
        split_into(root, '/', pieces);
        std::uint32_t node = root_top_;
        for (const std::string_view piece : pieces) {
            node = roots_.child(node, piece);
        }
        root_ends_.resize(roots_.size(), false);
        root_ends_[node] = true;
    }
}

void CandidateMap::insert(const ResolvedModelPath& candidate) {
    // Binary search on (start index, level text) keeps the vector sorted; an equal key is
    // overwritten in place rather than added.
    const auto key = [](const ResolvedModelPath& c) { return std::tie(c.start, c.level); };
    const auto at = std::lower_bound(
        candidates_.begin(), candidates_.end(), candidate,
        [&key](const ResolvedModelPath& a, const ResolvedModelPath& b) { return key(a) < key(b); });
    if (at != candidates_.end() && key(*at) == key(candidate)) {
        *at = candidate;
    } else {
        candidates_.insert(at, candidate);
    }
}

void add_model_path_candidate(CandidateMap& map, std::span<const std::string_view> components,
                              std::size_t file_index, std::size_t start, std::string_view level,
                              std::size_t level_length) {
    // The domain root is components 1 .. start - 1; it is empty only as one empty component.
    const std::string_view first = components[1];
    // The span runs from the first root component's start to the last one's end, covering the '/'
    // separators between them when the components view one contiguous path. For example,
    // models/sales/eu/staging/x.sql with start 3 gives "sales/eu".
    const std::string_view last = components[start - 1];
    const std::string_view domain_root(
        first.data(), static_cast<std::size_t>(last.data() - first.data()) + last.size());
    // Only a root of one empty component, as in models//staging/x.sql, slices to empty, and such a
    // placement is dropped.
    if (domain_root.empty()) {
        return;
    }
    map.insert(ResolvedModelPath{start, domain_root, level, start + level_length, file_index});
}

void resolve_model_path(std::span<const std::string_view> components, const SplitLayout& layout,
                        const models::LayoutConfig& config, CandidateMap& map) {
    map.clear();
    const std::size_t n = components.size();
    if (n < 3 || components[0] != "models") {
        return;
    }
    // The level must end before the file name; the owner path runs from the level's end up to this
    // index and may be empty.
    const std::size_t file = n - 1;
    const auto add_levels_at = [&](std::size_t start) {
        layout.match_levels(components, start, file,
                            [&](std::size_t level, std::size_t level_length) {
                                add_model_path_candidate(map, components, file, start,
                                                         config.levels[level], level_length);
                            });
    };
    if (!layout.has_domain_roots()) {
        // Without configured roots every split is tried: the root takes components 1 .. start - 1,
        // so start begins at 2. If both "b" and "staging" are levels, models/a/b/staging/x.sql
        // yields root "a" at level "b" and root "a/b" at level "staging", which is ambiguous.
        for (std::size_t start = 2; start < file; ++start) {
            add_levels_at(start);
        }
        return;
    }
    // With roots, a level is tried only right after each configured root that matches from
    // component 1. A root ending at index i has i components, so its level starts at i + 1.
    layout.match_domain_roots(components, file,
                              [&](std::size_t root_length) { add_levels_at(root_length + 1); });
}

}  // namespace vesk::rules::_helpers::domain_layout
