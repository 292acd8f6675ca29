// Directory trees of model paths: the owner forest (one tree per domain root and level, keyed by
// owner directories) and the domain tree (below "models", keyed by domain-root directories).
// All trees of a call share one arena; a node knows the first model path placed directly at it
// and, once the trees are finished, the path that stands for its whole subtree.
//
//   OwnerTree trees;
//   const std::uint32_t level_node = trees.add_top();
//   trees.with_path(level_node, owner_components, &model.relative_path);
//   trees.finish();
//   std::string_view stands_for = trees.representative_path(level_node);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/_helpers/domain_layout/name_tree.hpp"

namespace vesk::rules::_helpers::domain_layout {

struct OwnerNode {
    // The first model path placed directly at this node, in request order; null when none was.
    const std::string* first_model_path = nullptr;
    // The first model path of the subtree: this node's own first path, else that of its first
    // child in byte order of the names. Every subtree holds at least one path.
    const std::string* representative = nullptr;
};

class OwnerTree {
  public:
    // A new tree top: a level directory of the owner forest, or "models" of the domain tree.
    std::uint32_t add_top();

    // Places `model_path` at the node reached from `top` through `components`, adding the nodes
    // on the way. The components must be views into `*model_path`, which outlives the tree.
    void with_path(std::uint32_t top, std::span<const std::string_view> components,
                   const std::string* model_path);

    // Orders every node's children and works out every representative path, bottom-up in one
    // pass; call once every path is placed.
    void finish();

    [[nodiscard]] const OwnerNode& node(std::uint32_t index) const { return nodes_[index]; }
    [[nodiscard]] const NameTree& names() const { return names_; }
    [[nodiscard]] std::span<const std::uint32_t> children(std::uint32_t index) const {
        return names_.children(index);
    }
    [[nodiscard]] const std::string& representative_path(std::uint32_t index) const {
        return *nodes_[index].representative;
    }

  private:
    NameTree names_;
    std::vector<OwnerNode> nodes_;
};

}  // namespace vesk::rules::_helpers::domain_layout
