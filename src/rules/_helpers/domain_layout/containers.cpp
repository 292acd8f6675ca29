/*
 * Checks the folders that hold public enum, macro and constant declarations. Declarations are
 * grouped by role root into ContainerEntry lists, and each list runs through up to five checks:
 * mixed flat and grouped layout, bucket depth, generic bucket names, file counts, and shared
 * filename prefixes. Each check runs only when its rule is selected, and all of them push findings
 * into the one FaultCollector they share. Entries hold views into the request's strings, so the
 * request must outlive them. Containers are checked in role-root byte order, and the checks run in
 * a fixed order within each container, which sets the order of the faults.
 */
#include "rules/_helpers/domain_layout/containers.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "rules/_helpers/domain_layout/components.hpp"
#include "rules/_helpers/domain_layout/shared_prefix.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/thresholds.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::domain_layout {

namespace {

using evaluation::path_fault;
using evaluation::selected_rule;

// Both plain and underscore-prefixed folder names count as containers. A declaration with any
// other role is skipped.
constexpr std::array<std::string_view, 6> container_roles{"enums",   "_enums",    "macros",
                                                          "_macros", "constants", "_constants"};

// The position of a name in this array is the key check_bucket_names uses to report each generic
// name once. Role folder names count as generic when used as buckets.
constexpr std::array<std::string_view, 13> generic_bucket_names{
    "misc",   "util",    "utils", "common", "helper",    "helpers",   "shared",
    "macros", "_macros", "enums", "_enums", "constants", "_constants"};

bool is_one_of(std::string_view text, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Takes the last path segment and drops everything from its last dot. For example,
// "enums/billing/plan.sql" gives "plan", "a.b.sql" gives "a.b", and a name without a dot is kept
// whole. Dots in directory names are ignored.
std::string_view stem_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

// Both values are read from configured thresholds once per request and shared by every container.
struct Limits {
    std::uint32_t max_depth;
    std::uint32_t min_prefix_files;
};

// A null pointer means that rule is not selected, and its check is skipped.
struct Rules {
    const models::RuleMetadata* shape;     // VTRVH301
    const models::RuleMetadata* depth;     // VTRVH302
    const models::RuleMetadata* capacity;  // VTRVH303
    const models::RuleMetadata* naming;    // VTRVH304
    const models::RuleMetadata* prefix;    // VTRVH305
};

// Direct files beside bucketed ones: a container is either flat or grouped.
// Fails: macros/a.sql beside macros/billing/b.sql. Passes: macros/a.sql beside macros/b.sql.
void check_shape(const models::RuleMetadata& rule, std::string_view role_root,
                 const std::vector<ContainerEntry>& entries, FaultCollector& faults) {
    // At most one fault per container is raised, attached to the first direct entry and naming the
    // first grouped one.
    const auto direct = std::find_if(entries.begin(), entries.end(),
                                     [](const ContainerEntry& e) { return !e.grouped(); });
    const auto grouped = std::find_if(entries.begin(), entries.end(),
                                      [](const ContainerEntry& e) { return e.grouped(); });
    if (direct == entries.end() || grouped == entries.end()) {
        return;
    }
    faults.push(path_fault(
        std::string(direct->file_path), rule,
        text::fill("declaration role {} mixes direct file {} with grouped file {}",
                   text::quoted(role_root), text::quoted(direct->file_path),
                   text::quoted(grouped->file_path)),
        "Keep every declaration file directly in this role, or move every file into one level of "
        "meaningful concern buckets."));
}

// Buckets nested deeper than the configured maximum.
// Fails (maximum 1): bucket path billing/plans. Passes: bucket path billing.
void check_depth(const models::RuleMetadata& rule, std::string_view role_root,
                 std::uint32_t max_depth, const std::vector<ContainerEntry>& entries,
                 FaultCollector& faults) {
    for (const ContainerEntry& entry : entries) {
        // The depth is the number of bucket components, so a file with no bucket path has depth 0.
        // For example, with a maximum of 1, "billing/plans" has depth 2 and is reported, and the
        // advice asks for at least 2.
        const std::size_t depth = entry.bucket_components.size();
        if (depth <= max_depth) {
            continue;
        }
        faults.push(path_fault(
            std::string(entry.file_path), rule,
            text::fill("declaration role {} has bucket depth {}; configured maximum is {}",
                       text::quoted(role_root), depth, max_depth),
            text::fill("Flatten this bucket path or set vesk.thresholds.max_role_container_depth "
                       "to at least {}.",
                       depth)));
    }
}

// Bucket names that say nothing about their contents, once per file and name in a container.
// Fails: bucket path misc. Passes: bucket path billing.
void check_bucket_names(const models::RuleMetadata& rule,
                        const std::vector<ContainerEntry>& entries, FaultCollector& faults) {
    // Keyed by the name's place in the list: a file path is compared only once per generic
    // name an entry holds, however many components repeat it.
    std::set<std::pair<std::string_view, std::size_t>> reported;
    for (const ContainerEntry& entry : entries) {
        // Tracks which generic names this entry has already reported, so a bucket path like
        // "misc/misc" gives one fault. "util/utils" gives two, because those are different names.
        std::array<bool, generic_bucket_names.size()> seen{};
        for (const std::string_view component : entry.bucket_components) {
            const auto found =
                std::find(generic_bucket_names.begin(), generic_bucket_names.end(), component);
            if (found == generic_bucket_names.end()) {
                continue;
            }
            const auto name = static_cast<std::size_t>(found - generic_bucket_names.begin());
            // std::exchange returns the previous flag and sets it to true. The set insert also
            // suppresses a repeat for another entry with the same file path.
            if (std::exchange(seen[name], true) ||
                !reported.emplace(entry.file_path, name).second) {
                continue;
            }
            faults.push(
                path_fault(std::string(entry.file_path), rule,
                           text::fill("declaration bucket {} does not name a specific concern",
                                      text::quoted(component)),
                           "Rename this bucket after the concrete concern it contains."));
        }
    }
}

// Maps a declaration kind to its own file maximum. A value outside the three cases gets 0, so any
// group of it is reported.
std::uint32_t kind_maximum(const models::VeskConfig& config, models::DeclarationKind kind) {
    switch (kind) {
        case models::DeclarationKind::Macro:
            return configured_threshold(config, models::ThresholdName::max_macro_container_files);
        case models::DeclarationKind::Enum:
            return configured_threshold(config, models::ThresholdName::max_enum_container_files);
        case models::DeclarationKind::Constant:
            return configured_threshold(config,
                                        models::ThresholdName::max_constant_container_files);
    }
    return 0;
}

// Too many declarations directly in a container or in one top-level bucket with everything
// below it; the group's first entry names the kind whose maximum applies.
// Fails (maximum 10): eleven enums directly in enums/. Passes: ten.
void check_capacity(const models::RuleMetadata& rule, std::string_view role_root,
                    const models::VeskConfig& config, const std::vector<ContainerEntry>& entries,
                    FaultCollector& faults) {
    struct Group {
        std::size_t count = 0;
        const ContainerEntry* first = nullptr;
    };
    // Direct entries and those whose first bucket is empty share the key "".
    std::map<std::string_view, Group> groups;
    // Groups entries by their first bucket component. Everything under "billing/…" counts toward
    // "billing", and the first entry seen is kept for the fault's path and kind.
    for (const ContainerEntry& entry : entries) {
        Group& group =
            groups[entry.grouped() ? entry.bucket_components.front() : std::string_view()];
        if (group.first == nullptr) {
            group.first = &entry;
        }
        ++group.count;
    }
    for (const auto& [key, group] : groups) {
        // The kind of the group's first entry decides the maximum, even if the group mixes kinds.
        // For example, with a maximum of 10, eleven direct enums give a count of 11 and one fault.
        const std::uint32_t maximum = kind_maximum(config, group.first->declaration_kind);
        if (group.count <= maximum) {
            continue;
        }
        // The empty key labels the role root itself, and any other key is shown as role_root/key.
        const std::string label =
            key.empty() ? std::string(role_root) : text::fill("{}/{}", role_root, key);
        faults.push(
            path_fault(std::string(group.first->file_path), rule,
                       text::fill("declaration container {} has {} files; configured maximum is {}",
                                  text::quoted(label), group.count, maximum),
                       "Group these files by a meaningful concern or increase the declaration-kind "
                       "container threshold explicitly."));
    }
}

// File names in exactly one bucket path that share leading "_"-separated pieces.
// Fails: orders_daily.sql and orders_weekly.sql in billing/. Passes: the two in two buckets.
void check_prefixes(const models::RuleMetadata& rule, std::uint32_t min_files,
                    const std::vector<ContainerEntry>& entries, FaultCollector& faults) {
    // Sorts indexes instead of entries, and the sort is stable, so entries with the same bucket
    // path become contiguous and keep their input order within each run.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].bucket_text() < entries[b].bucket_text();
    });
    std::vector<PrefixEntry> group;
    // Walks each run of equal bucket paths and passes that run alone to prefix_faults, so files in
    // different buckets are never compared. Direct entries share the empty bucket path and form
    // one run.
    for (std::size_t begin = 0; begin < order.size();) {
        const std::string_view key = entries[order[begin]].bucket_text();
        group.clear();
        std::size_t end = begin;
        for (; end < order.size() && entries[order[end]].bucket_text() == key; ++end) {
            group.push_back(PrefixEntry{entries[order[end]].stem, entries[order[end]].file_path});
        }
        prefix_faults(rule, group, min_files, "declaration files", faults);
        begin = end;
    }
}

// Each check runs only when its rule is selected, and this fixed order sets the order of faults
// within a container. A prefix threshold of 0 turns the prefix check off.
void check_container(const Rules& rules, const Limits& limits, const models::VeskConfig& config,
                     std::string_view role_root, const std::vector<ContainerEntry>& entries,
                     FaultCollector& faults) {
    if (rules.shape != nullptr) {
        check_shape(*rules.shape, role_root, entries, faults);
    }
    if (rules.depth != nullptr) {
        check_depth(*rules.depth, role_root, limits.max_depth, entries, faults);
    }
    if (rules.naming != nullptr) {
        check_bucket_names(*rules.naming, entries, faults);
    }
    if (rules.capacity != nullptr) {
        check_capacity(*rules.capacity, role_root, config, entries, faults);
    }
    if (rules.prefix != nullptr && limits.min_prefix_files != 0) {
        check_prefixes(*rules.prefix, limits.min_prefix_files, entries, faults);
    }
}

}  // namespace

// Rebuilds the whole bucket path as one view from the start of the first component to the end of
// the last. For example, components "billing" and "plans" give "billing/plans". This relies on all
// components pointing into one string, as split_into produces.
std::string_view ContainerEntry::bucket_text() const {
    if (bucket_components.empty()) {
        return {};
    }
    const std::string_view first = bucket_components.front();
    const std::string_view last = bucket_components.back();
    return std::string_view(first.data(),
                            static_cast<std::size_t>(last.data() - first.data()) + last.size());
}

// Returns before reading thresholds or scanning declarations when none of the five rules is
// selected.
void inspect_container(const SelectedRuleMap& selected, const models::EvaluateRequest& request,
                       FaultCollector& faults) {
    const Rules rules{selected_rule(selected, "VTRVH301"), selected_rule(selected, "VTRVH302"),
                      selected_rule(selected, "VTRVH303"), selected_rule(selected, "VTRVH304"),
                      selected_rule(selected, "VTRVH305")};
    if (rules.shape == nullptr && rules.depth == nullptr && rules.capacity == nullptr &&
        rules.naming == nullptr && rules.prefix == nullptr) {
        return;
    }
    const models::VeskConfig& config = request.config;
    const Limits limits{
        configured_threshold(config, models::ThresholdName::max_role_container_depth),
        configured_threshold(config, models::ThresholdName::min_shared_container_prefix_files)};

    // The ordered map keys on views into the request, so containers are checked in byte order of
    // their role root.
    std::map<std::string_view, std::vector<ContainerEntry>> containers;
    for (const models::ScopeDeclaration& declaration : request.scope_index.declarations) {
        // Private declarations, declarations missing a role or role root, and declarations whose
        // role is not a container role never become entries.
        if (declaration.scope == models::ScopeKind::Private || !declaration.role_root ||
            !declaration.role || !is_one_of(*declaration.role, container_roles)) {
            continue;
        }
        ContainerEntry entry;
        entry.file_path = declaration.path;
        // Without a bucket path the components stay empty, so the entry's depth is 0 and its
        // bucket text is empty.
        if (declaration.bucket_path) {
            split_into(*declaration.bucket_path, '/', entry.bucket_components);
        }
        entry.stem = stem_of(declaration.path);
        entry.declaration_kind = declaration.kind;
        // Entries keep views into the declaration's path and bucket path, so `request` must stay
        // alive until every check has finished.
        containers[*declaration.role_root].push_back(std::move(entry));
    }
    for (const auto& [role_root, entries] : containers) {
        check_container(rules, limits, config, role_root, entries, faults);
    }
}

}  // namespace vesk::rules::_helpers::domain_layout
