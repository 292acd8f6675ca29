// The shared-prefix rule: sibling names that share leading "_"-separated pieces hint at a
// directory that should exist. Names are split into pieces and laid out as a token tree; every
// branching node whose subtree holds enough names gives one candidate, longer prefixes first.
//
//   std::vector<PrefixEntry> siblings{{"sales_eu", "models/a/staging/sales_eu/x.sql"}, ...};
//   prefix_faults(*rule, siblings, threshold, "owner directories", faults);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "models/rule_metadata.hpp"
#include "rules/_helpers/domain_layout/name_tree.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::domain_layout {

// One sibling: its name and the path that stands for it. Both views outlive the call.
struct PrefixEntry {
    std::string_view name;
    std::string_view path;
};

// One node of the token tree. Entries are counted, not listed: a node needs only how many names
// end at it or below it (duplicates counted) and which of them comes first.
struct TokenNode {
    static constexpr std::size_t none = SIZE_MAX;
    std::size_t first_own_entry = none;  // the first entry whose name ends here
    bool has_own_entries = false;
    std::uint64_t subtree_count = 0;         // entries ending here or below
    std::size_t first_subtree_entry = none;  // own entries first, then the children's in order
};

struct PrefixCandidate {
    std::string_view prefix;  // the leading bytes of the names below the node
    std::string_view anchor_path;
    std::uint64_t count = 0;
};

// The token tree of `entries`: each name split on every "_", empty pieces kept.
class TokenTree {
  public:
    explicit TokenTree(std::span<const PrefixEntry> entries);

    [[nodiscard]] const NameTree& names() const { return names_; }
    [[nodiscard]] const TokenNode& node(std::uint32_t index) const { return nodes_[index]; }
    [[nodiscard]] std::uint32_t root() const { return root_; }

  private:
    NameTree names_;
    std::uint32_t root_;
    std::vector<TokenNode> nodes_;
};

// The candidates of the tree in post-order: each node's children's candidates in byte order of
// the piece, then its own. A node other than the root has its own candidate when it branches
// (two or more children, or a child and names of its own) and holds at least `threshold` names.
[[nodiscard]] std::vector<PrefixCandidate> collect_prefix_candidates(
    const TokenTree& tree, std::span<const PrefixEntry> entries, std::uint32_t threshold);

// One fault per candidate, at its anchor path. The callers skip a threshold of 0.
void prefix_faults(const models::RuleMetadata& rule, std::span<const PrefixEntry> entries,
                   std::uint32_t threshold, std::string_view label, FaultCollector& faults);

}  // namespace vesk::rules::_helpers::domain_layout
