/*
 * Runs the model-path layout rules and then the declaration container checks, collecting every
 * fault in one FaultCollector. Each model path is split and resolved against the configured domain
 * roots and levels. A path without exactly one placement gets a placement fault. A resolved path
 * gets a depth check and feeds one shared OwnerTree. That tree holds one top node per (domain
 * root, level) with the owner directories below it. When the prefix rule is active, it also holds
 * one top node whose subtree holds the domain root components. The tree is finished and inspected
 * only after every model is added: forest keys in sorted order first, then the prefix owners.
 */
#include "rules/_helpers/domain_layout/evaluate_project.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "rules/_helpers/domain_layout/components.hpp"
#include "rules/_helpers/domain_layout/containers.hpp"
#include "rules/_helpers/domain_layout/model_paths.hpp"
#include "rules/_helpers/domain_layout/owner_tree.hpp"
#include "rules/_helpers/domain_layout/owners.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/thresholds.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::domain_layout {

namespace {

using evaluation::path_fault;
using evaluation::selected_rule;

// The selected rule for each layout check; a null pointer makes the code below skip that check.
struct LayoutRules {
    const models::RuleMetadata* placement;  // VTRVR500
    const models::RuleMetadata* mixed;      // VTRVR501
    const models::RuleMetadata* depth;      // VTRVR502
    const models::RuleMetadata* prefix;     // VTRVR503
};

using ForestKey = std::pair<std::string_view, std::string_view>;  // (domain root, level)

// Multiplying the second hash before the XOR keeps a swapped pair such as (a, b) and (b, a) from
// hashing alike.
struct ForestKeyHash {
    std::size_t operator()(const ForestKey& key) const {
        const std::hash<std::string_view> hash;
        return hash(key.first) ^ (hash(key.second) * 0x9E3779B97F4A7C15ULL);
    }
};

// A model that cannot be placed below exactly one domain root and level.
// Fails (levels staging, mart): models/sales/orders.sql. Passes: models/sales/staging/orders.sql.
models::Fault placement_fault(const models::RuleMetadata& rule, const models::Model& model,
                              const models::LayoutConfig& layout, const CandidateMap& candidates) {
    // No candidate at all: the help lists every configured level in configuration order, joined by
    // ", ". With levels staging and mart it reads "Move this model beneath one of the configured
    // levels: staging, mart."
    if (candidates.size() == 0) {
        std::string levels;
        for (const std::string& level : layout.levels) {
            levels += levels.empty() ? "" : ", ";
            levels += level;
        }
        return path_fault(
            model.relative_path, rule,
            "model does not resolve beneath a configured domain root and level",
            text::fill("Move this model beneath one of the configured levels: {}.", levels));
    }
    // Two or more candidates are listed in CandidateMap order, by start index first, for example
    // "sales at staging, sales/eu at staging".
    std::string listed;
    for (const ResolvedModelPath& candidate : candidates) {
        listed += listed.empty() ? "" : ", ";
        listed += text::fill("{} at {}", candidate.domain_root, candidate.level);
    }
    return path_fault(
        model.relative_path, rule,
        text::fill("model has ambiguous domain-root and level candidates: {}", listed),
        "Set vesk.layout.domain_roots to the intended normalized roots.");
}

// An owner path deeper than the configured maximum.
// Fails (maximum 1): models/sales/staging/eu/north/orders.sql. Passes: .../staging/eu/orders.sql.
models::Fault depth_fault(const models::RuleMetadata& rule, const models::Model& model,
                          const ResolvedModelPath& resolved, std::uint32_t maximum) {
    // The help names the current depth as the threshold to set, because the check fails only when
    // the depth is above the maximum, so a maximum equal to it passes.
    const std::size_t depth = resolved.ownership_depth();
    return path_fault(
        model.relative_path, rule,
        text::fill("domain {} level {} has ownership depth {}; configured maximum is {}",
                   text::quoted(resolved.domain_root), text::quoted(resolved.level), depth,
                   maximum),
        text::fill("Flatten this path beneath {}/{}, promote part of it into the domain root, or "
                   "set vesk.thresholds.max_subdomain_depth to at least {}.",
                   resolved.domain_root, resolved.level, depth));
}

void layout_faults(const SelectedRuleMap& selected, const LayoutRules& rules,
                   const models::EvaluateRequest& request, FaultCollector& faults) {
    const models::VeskConfig& config = request.config;
    const std::uint32_t max_depth =
        configured_threshold(config, models::ThresholdName::max_subdomain_depth);
    const std::uint32_t min_prefix =
        configured_threshold(config, models::ThresholdName::min_shared_owner_prefix_directories);
    const SplitLayout layout(config.layout);

    // The trees are only what the owner and prefix rules read.
    const bool prefix_on = rules.prefix != nullptr && min_prefix != 0;
    // The forest is read by the mixed-owner inspection and by the prefix rule. A zero minimum
    // prefix turns the prefix rule off even when it is selected.
    const bool build_forest = rules.mixed != nullptr || prefix_on;
    OwnerTree trees;
    // The one top node under which every resolved model's domain root components are added;
    // no_node when the prefix rule is off.
    const std::uint32_t models_node = prefix_on ? trees.add_top() : no_node;
    std::unordered_map<ForestKey, std::uint32_t, ForestKeyHash> forest;

    // Reused for every model, so each split and resolution refills them instead of allocating new
    // ones.
    std::vector<std::string_view> components;
    CandidateMap candidates;
    for (const models::Model& model : request.models) {
        split_into(model.relative_path, '/', components);
        resolve_model_path(components, layout, config.layout, candidates);
        // Unresolved (zero) and ambiguous (two or more) models get only the placement fault and
        // never reach the depth check or either tree.
        if (candidates.size() != 1) {
            if (rules.placement != nullptr) {
                faults.push(placement_fault(*rules.placement, model, config.layout, candidates));
            }
            continue;
        }
        const ResolvedModelPath& resolved = candidates.front();
        if (rules.depth != nullptr && resolved.ownership_depth() > max_depth) {
            faults.push(depth_fault(*rules.depth, model, resolved, max_depth));
        }
        // Example: models/sales/staging/eu/orders.sql resolves with start 2, owner_begin 3 and
        // owner_end 4. The prefix tree then gets [sales] and the (sales, staging) node gets [eu].
        const std::span<const std::string_view> all(components);
        if (prefix_on) {
            trees.with_path(models_node, all.subspan(1, resolved.start - 1), &model.relative_path);
        }
        if (build_forest) {
            // The first model of each (domain root, level) pair creates that pair's top node;
            // later models reuse it.
            const auto [entry, added] =
                forest.try_emplace(ForestKey{resolved.domain_root, resolved.level}, no_node);
            if (added) {
                entry->second = trees.add_top();
            }
            trees.with_path(entry->second,
                            all.subspan(resolved.owner_begin, resolved.ownership_depth()),
                            &model.relative_path);
        }
    }
    if (!build_forest) {
        return;
    }
    // finish builds the sorted child lists that the inspections read, so it must run after the
    // last path is added and before any inspect call.
    trees.finish();

    // Copying and sorting the entries gives byte order by (domain root, level), so fault order
    // does not depend on hash-table iteration.
    std::vector<std::pair<ForestKey, std::uint32_t>> ordered(forest.begin(), forest.end());
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [key, level_node] : ordered) {
        inspect_owner(selected, key.first, key.second, min_prefix, trees, level_node, faults);
    }
    if (prefix_on) {
        inspect_prefix_owners(*rules.prefix, trees, models_node, min_prefix, faults);
    }
}

}  // namespace

std::vector<models::Fault> evaluate_project(const SelectedRuleMap& selected,
                                            const models::EvaluateRequest& request) {
    const LayoutRules rules{
        selected_rule(selected, "VTRVR500"), selected_rule(selected, "VTRVR501"),
        selected_rule(selected, "VTRVR502"), selected_rule(selected, "VTRVR503")};
    FaultCollector faults;
    // The whole path pass, including the split layout and the trees, is skipped when all four
    // pointers are null; the container checks run either way.
    if (rules.placement != nullptr || rules.mixed != nullptr || rules.depth != nullptr ||
        rules.prefix != nullptr) {
        layout_faults(selected, rules, request, faults);
    }
    inspect_container(selected, request, faults);
    return std::move(faults).take();
}

}  // namespace vesk::rules::_helpers::domain_layout
