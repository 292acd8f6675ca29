// The owner checks over finished directory trees: a walk of one owner tree (leaf-or-branch and
// shared owner prefixes, pre-order) and a walk of the domain tree (shared domain prefixes,
// post-order). Both walk with an explicit stack.
//
//   inspect_owner(selected, domain_root, level, threshold, trees, level_node, faults);
//   inspect_prefix_owners(*rule, trees, models_node, threshold, faults);
#pragma once

#include <cstdint>
#include <string_view>

#include "models/rule_metadata.hpp"
#include "rules/_helpers/domain_layout/owner_tree.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::domain_layout {

// The VTRVR501 and VTRVR503 faults of the owner tree below the level node `top` of (domain_root,
// level): per node, its mixed-owner fault, its children's shared-prefix faults, then each child's
// subtree in byte order of the names.
void inspect_owner(const SelectedRuleMap& selected, std::string_view domain_root,
                   std::string_view level, std::uint32_t threshold, const OwnerTree& trees,
                   std::uint32_t top, FaultCollector& faults);

// The VTRVR503 faults of the domain tree below `top`: per node, its children's subtrees in byte
// order of the names, then the shared-prefix faults of its children.
void inspect_prefix_owners(const models::RuleMetadata& rule, const OwnerTree& trees,
                           std::uint32_t top, std::uint32_t threshold, FaultCollector& faults);

}  // namespace vesk::rules::_helpers::domain_layout
