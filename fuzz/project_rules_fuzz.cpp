// The project-wide layout and container rules against a plain reference: the input becomes a
// selection, thresholds, levels, domain roots, model paths and declarations, and the faults of
// `evaluate_project` must equal, fault by fault, those of a small recursive transcription of the
// rules kept here. Inputs are short, so the reference's recursion stays shallow.
//
// Input: two bytes of selection bits (nine codes), seven threshold bytes, then lines:
//   L<level>  R<domain root>  M<path> (M is "models/" + the rest)  P<path, as it is>
//   D<kind><scope><role>|<role_root>|<bucket_path or ~ for none>|<path>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "models/evaluate_request.hpp"
#include "rules/_helpers/domain_layout/evaluate_project.hpp"
#include "rules/main.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace {

using vesk::models::Fault;
using vesk::text::fill;
using vesk::text::quoted;

// Bit i of the two selection bytes turns on codes[i]. Only the low nine bits matter.
constexpr std::string_view codes[] = {"VTRVR500", "VTRVR501", "VTRVR502", "VTRVR503", "VTRVH301",
                                      "VTRVH302", "VTRVH303", "VTRVH304", "VTRVH305"};
// Threshold byte i sets threshold_names[i], in this order.
constexpr std::string_view threshold_names[] = {
    "max_subdomain_depth",         "min_shared_owner_prefix_directories",
    "max_role_container_depth",    "min_shared_container_prefix_files",
    "max_macro_container_files",   "max_enum_container_files",
    "max_constant_container_files"};

// ---- the reference, transcribed step by step ----

std::vector<std::string> split(const std::string& text, char separator) {
    // Starts with one empty piece, so separators never vanish. "" gives {""}, and "a//b" gives
    // {"a", "", "b"}.
    std::vector<std::string> pieces{""};
    for (const char c : text) {
        if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

// Joins pieces[begin, end). An empty range gives "".
std::string join(const std::vector<std::string>& pieces, std::size_t begin, std::size_t end,
                 const std::string& separator) {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        out += (i > begin ? separator : "") + pieces[i];
    }
    return out;
}

Fault fault_at(std::string_view code, const std::string& path, std::string message,
               std::string remediation) {
    return Fault{std::string(code), path, 1, 1, std::move(message), std::move(remediation)};
}

// One reading of a model path: the domain root, the level it was found at, and the owner
// directories between the level and the file.
struct Resolved {
    std::string root, level;
    std::vector<std::string> owner;
};
using Candidates =
    std::map<std::tuple<std::string, std::string, std::vector<std::string>>, Resolved>;

// c holds the path components, and f is the index of the file name. For
// "models/fin/marts/orders/x.sql" with level "marts" and no roots: s=2 matches, giving root "fin",
// level "marts" and owner ["orders"]. Readings are keyed by their triple, so the same reading
// found twice counts once.
Candidates resolve(const std::vector<std::string>& c,
                   const std::vector<std::vector<std::string>>& levels,
                   const std::vector<std::vector<std::string>>& roots) {
    Candidates map;
    const std::size_t n = c.size();
    if (n < 3 || c[0] != "models") {
        return map;
    }
    const std::size_t f = n - 1;
    const auto try_at = [&](std::size_t s) {
        for (const auto& level : levels) {
            // A level may not reach into the file name, because it must fit within components s to
            // f-1.
            if (level.size() > f - s) {
                continue;
            }
            bool equal = true;
            for (std::size_t i = 0; i < level.size(); ++i) {
                equal = equal && c[s + i] == level[i];
            }
            if (!equal) {
                continue;
            }
            Resolved r{join(c, 1, s, "/"), join(level, 0, level.size(), "/"),
                       std::vector<std::string>(c.begin() + static_cast<long>(s + level.size()),
                                                c.begin() + static_cast<long>(f))};
            // An empty root, such as from "models//marts/x.sql", is no reading at all.
            if (!r.root.empty()) {
                map[{r.root, r.level, r.owner}] = r;
            }
        }
    };
    // Without configured roots, every start from 2 is tried, so the root takes one or more
    // components. With roots, the level must begin right after a matching root.
    if (roots.empty()) {
        for (std::size_t s = 2; s + 1 <= f; ++s) {
            try_at(s);
        }
    } else {
        for (const auto& root : roots) {
            // A root may not reach the file name: its components occupy indexes 1 to root.size(),
            // all before n-1.
            if (root.size() > n - 2) {
                continue;
            }
            bool equal = true;
            for (std::size_t i = 0; i < root.size(); ++i) {
                equal = equal && c[1 + i] == root[i];
            }
            if (equal) {
                try_at(root.size() + 1);
            }
        }
    }
    return map;
}

// A directory tree: paths holds the models whose components end exactly at this node.
struct Node {
    std::vector<std::string> paths;
    std::map<std::string, Node> children;
};

// Creates nodes only on the way to a pushed path, so every node has at least one model at or below
// it.
void with_path(Node& node, const std::vector<std::string>& components, std::size_t i,
               const std::string& path) {
    if (i == components.size()) {
        node.paths.push_back(path);
        return;
    }
    with_path(node.children[components[i]], components, i + 1, path);
}

// Returns the node's first own path, or else the first one found depth first in child-name order.
std::optional<std::string> representative(const Node& node) {
    if (!node.paths.empty()) {
        return node.paths.front();
    }
    for (const auto& [name, child] : node.children) {
        if (auto found = representative(child)) {
            return found;
        }
    }
    return std::nullopt;
}

// A trie over the underscore pieces of names. Each entry is a name and the path reported for it.
struct TokenNode {
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, TokenNode> children;
};

// Returns every entry in the subtree, post-order. A prefix becomes a candidate when it is
// non-empty, has more than one branch (its own entries count as one branch) and holds at least t
// entries. For "a_b" and "a_c" with t=2: node "a" has two branches and two entries, giving the
// candidate ("a", the path of a_b, 2). Deeper prefixes are reported before shallower ones.
std::vector<std::pair<std::string, std::string>> collect(
    const TokenNode& node, const std::vector<std::string>& prefix, std::uint32_t t,
    std::vector<std::tuple<std::string, std::string, std::size_t>>& out) {
    auto subtree = node.entries;
    for (const auto& [piece, child] : node.children) {
        auto longer = prefix;
        longer.push_back(piece);
        const auto below = collect(child, longer, t, out);
        subtree.insert(subtree.end(), below.begin(), below.end());
    }
    const std::size_t branches = node.children.size() + (node.entries.empty() ? 0 : 1);
    if (!prefix.empty() && branches > 1 && subtree.size() >= t) {
        out.emplace_back(join(prefix, 0, prefix.size(), "_"), subtree.front().second,
                         subtree.size());
    }
    return subtree;
}

// Builds the trie from the names and emits one fault per candidate, anchored at the first path in
// that prefix's subtree.
void prefix_faults(std::string_view code,
                   const std::vector<std::pair<std::string, std::string>>& entries, std::uint32_t t,
                   const std::string& label, std::vector<Fault>& out) {
    TokenNode root;
    for (const auto& entry : entries) {
        TokenNode* node = &root;
        for (const auto& piece : split(entry.first, '_')) {
            node = &node->children[piece];
        }
        node->entries.push_back(entry);
    }
    std::vector<std::tuple<std::string, std::string, std::size_t>> candidates;
    collect(root, {}, t, candidates);
    for (const auto& [prefix, anchor, count] : candidates) {
        out.push_back(fault_at(
            code, anchor,
            fill("{} sibling {} encode the implicit owner or bucket {}", count, label,
                 quoted(prefix)),
            fill("Consolidate these siblings beneath {}/, or rename them when the shared token "
                 "prefix is not a real concern.",
                 prefix)));
    }
}

// Dereferencing representative is sound because with_path never makes a node without a path below
// it.
std::vector<std::pair<std::string, std::string>> child_entries(const Node& node) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, child] : node.children) {
        entries.emplace_back(name, *representative(child));
    }
    return entries;
}

// Walks one owner tree pre-order. A node holding direct models and child owners raises VTRVR501 at
// its first direct model. The names of its child directories go to the prefix check.
void inspect_owner(const std::set<std::string>& on, const std::string& root,
                   const std::string& level, std::uint32_t t, const Node& node,
                   const std::vector<std::string>& c, std::vector<Fault>& out) {
    if (on.count("VTRVR501") && !node.paths.empty() && !node.children.empty()) {
        const std::string label =
            c.empty() ? root + "/" + level : root + "/" + level + "/" + join(c, 0, c.size(), "/");
        out.push_back(fault_at(
            "VTRVR501", node.paths.front(),
            fill("owner {} mixes direct model {} with child-owned model {}", quoted(label),
                 quoted(node.paths.front()),
                 quoted(*representative(node.children.begin()->second))),
            "Keep this owner as a leaf and flatten its child models, or move every direct model "
            "into a meaningfully named child owner."));
    }
    // A zero threshold turns the owner-prefix check off; otherwise every child subtree would
    // qualify.
    if (t != 0 && on.count("VTRVR503")) {
        prefix_faults("VTRVR503", child_entries(node), t, "owner directories", out);
    }
    for (const auto& [name, child] : node.children) {
        auto longer = c;
        longer.push_back(name);
        inspect_owner(on, root, level, t, child, longer, out);
    }
}

// Post-order over the tree of domain-root components. The caller checks the threshold and the
// selection first.
void inspect_prefix_owners(const Node& node, std::uint32_t t, std::vector<Fault>& out) {
    for (const auto& [name, child] : node.children) {
        inspect_prefix_owners(child, t, out);
    }
    prefix_faults("VTRVR503", child_entries(node), t, "domain directories", out);
}

// A threshold absent from the config falls back to the rule's default.
std::uint32_t threshold(const vesk::models::VeskConfig& config, const std::string& name,
                        std::uint32_t fallback) {
    const auto found = config.thresholds.find(name);
    return found == config.thresholds.end() ? fallback : found->second;
}

// Only declarations that are not private, have a role root, and have a role in the role set are
// grouped, per role root. A declaration with role "enum" is skipped.
void containers(const std::set<std::string>& on, const vesk::models::EvaluateRequest& request,
                std::vector<Fault>& out) {
    struct Entry {
        std::string file;
        std::vector<std::string> buckets;
        std::string stem;
        vesk::models::DeclarationKind kind;
    };
    const std::set<std::string> roles{"enums",   "_enums",    "macros",
                                      "_macros", "constants", "_constants"};
    const std::set<std::string> generic{"misc",    "util",      "utils",     "common",  "helper",
                                        "helpers", "shared",    "macros",    "_macros", "enums",
                                        "_enums",  "constants", "_constants"};
    std::map<std::string, std::vector<Entry>> map;
    for (const auto& d : request.scope_index.declarations) {
        if (d.scope == vesk::models::ScopeKind::Private || !d.role_root || !d.role ||
            !roles.count(*d.role)) {
            continue;
        }
        // The stem is the file name after the last slash, cut at its last dot. For example,
        // "d/x.v.sql" gives "x.v".
        Entry e{d.path, {}, "", d.kind};
        if (d.bucket_path) {
            // A present but empty bucket path splits into {""}, one bucket. Such a file counts as
            // grouped, not direct.
            e.buckets = split(*d.bucket_path, '/');
        }
        const std::string file =
            d.path.substr(d.path.rfind('/') == std::string::npos ? 0 : d.path.rfind('/') + 1);
        e.stem = file.rfind('.') == std::string::npos ? file : file.substr(0, file.rfind('.'));
        map[*d.role_root].push_back(e);
    }
    const auto& config = request.config;
    const std::uint32_t max_depth = threshold(config, "max_role_container_depth", 1);
    const std::uint32_t min_files = threshold(config, "min_shared_container_prefix_files", 2);
    for (const auto& [root, entries] : map) {
        std::vector<const Entry*> direct, grouped;
        for (const auto& e : entries) {
            (e.buckets.empty() ? direct : grouped).push_back(&e);
        }
        if (on.count("VTRVH301") && !direct.empty() && !grouped.empty()) {
            out.push_back(
                fault_at("VTRVH301", direct[0]->file,
                         fill("declaration role {} mixes direct file {} with grouped file {}",
                              quoted(root), quoted(direct[0]->file), quoted(grouped[0]->file)),
                         "Keep every declaration file directly in this role, or move every "
                         "file into one level of meaningful concern buckets."));
        }
        if (on.count("VTRVH302")) {
            for (const auto& e : entries) {
                if (e.buckets.size() > max_depth) {
                    out.push_back(fault_at(
                        "VTRVH302", e.file,
                        fill("declaration role {} has bucket depth {}; configured maximum is {}",
                             quoted(root), e.buckets.size(), max_depth),
                        fill("Flatten this bucket path or set "
                             "vesk.thresholds.max_role_container_depth to at least {}.",
                             e.buckets.size())));
                }
            }
        }
        if (on.count("VTRVH304")) {
            // Reports each generic bucket name once per file, so "misc/misc" yields one fault.
            std::set<std::pair<std::string, std::string>> reported;
            for (const auto& e : entries) {
                for (const auto& b : e.buckets) {
                    if (generic.count(b) && reported.insert({e.file, b}).second) {
                        out.push_back(
                            fault_at("VTRVH304", e.file,
                                     fill("declaration bucket {} does not name a specific concern",
                                          quoted(b)),
                                     "Rename this bucket after the concrete concern it contains."));
                    }
                }
            }
        }
        if (on.count("VTRVH303")) {
            std::map<std::string, std::vector<const Entry*>> groups;
            for (const auto& e : entries) {
                // Files are grouped by their first bucket, and direct files fall under "". The
                // first file's kind picks which maximum applies to the whole group.
                groups[e.buckets.empty() ? "" : e.buckets[0]].push_back(&e);
            }
            for (const auto& [key, group] : groups) {
                const auto kind = group[0]->kind;
                const std::uint32_t maximum =
                    kind == vesk::models::DeclarationKind::Macro
                        ? threshold(config, "max_macro_container_files", 10)
                    : kind == vesk::models::DeclarationKind::Enum
                        ? threshold(config, "max_enum_container_files", 10)
                        : threshold(config, "max_constant_container_files", 10);
                if (group.size() > maximum) {
                    out.push_back(fault_at(
                        "VTRVH303", group[0]->file,
                        fill("declaration container {} has {} files; configured maximum is {}",
                             quoted(key.empty() ? root : root + "/" + key), group.size(), maximum),
                        "Group these files by a meaningful concern or increase the "
                        "declaration-kind container threshold explicitly."));
                }
            }
        }
        // A zero minimum turns the shared-stem check off. Stems are compared only among files with
        // the same full bucket path.
        if (on.count("VTRVH305") && min_files != 0) {
            std::map<std::string, std::vector<std::pair<std::string, std::string>>> groups;
            for (const auto& e : entries) {
                groups[join(e.buckets, 0, e.buckets.size(), "/")].emplace_back(e.stem, e.file);
            }
            for (const auto& [key, group] : groups) {
                prefix_faults("VTRVH305", group, min_files, "declaration files", out);
            }
        }
    }
}

// The order of the faults matters because whole vectors are compared. The order is: per model
// VTRVR500 and VTRVR502 in request order, then per (root, level) VTRVR501 and VTRVR503, then
// VTRVR503 on domain roots, then the container rules.
std::vector<Fault> reference(const std::set<std::string>& on,
                             const vesk::models::EvaluateRequest& request) {
    std::vector<Fault> out;
    const auto& config = request.config;
    const std::uint32_t max_depth = threshold(config, "max_subdomain_depth", 1);
    const std::uint32_t t = threshold(config, "min_shared_owner_prefix_directories", 2);
    std::vector<std::vector<std::string>> levels, roots;
    for (const auto& level : config.layout.levels) {
        levels.push_back(split(level, '/'));
    }
    for (const auto& root : config.layout.domain_roots) {
        roots.push_back(split(root, '/'));
    }
    std::map<std::pair<std::string, std::string>, Node> forest;
    Node domains;
    for (const auto& model : request.models) {
        const auto candidates = resolve(split(model.relative_path, '/'), levels, roots);
        // A model with no reading or several readings raises VTRVR500 only if that code is
        // selected. Either way it is left out of both trees.
        if (candidates.size() != 1) {
            if (!on.count("VTRVR500")) {
                continue;
            }
            if (candidates.empty()) {
                out.push_back(fault_at(
                    "VTRVR500", model.relative_path,
                    "model does not resolve beneath a configured domain root and level",
                    fill("Move this model beneath one of the configured levels: {}.",
                         join(config.layout.levels, 0, config.layout.levels.size(), ", "))));
            } else {
                std::vector<std::string> listed;
                for (const auto& [key, r] : candidates) {
                    listed.push_back(r.root + " at " + r.level);
                }
                out.push_back(
                    fault_at("VTRVR500", model.relative_path,
                             fill("model has ambiguous domain-root and level candidates: {}",
                                  join(listed, 0, listed.size(), ", ")),
                             "Set vesk.layout.domain_roots to the intended normalized roots."));
            }
            continue;
        }
        const Resolved& r = candidates.begin()->second;
        if (on.count("VTRVR502") && r.owner.size() > max_depth) {
            out.push_back(fault_at(
                "VTRVR502", model.relative_path,
                fill("domain {} level {} has ownership depth {}; configured maximum is {}",
                     quoted(r.root), quoted(r.level), r.owner.size(), max_depth),
                fill("Flatten this path beneath {}/{}, promote part of it into the domain root, or "
                     "set vesk.thresholds.max_subdomain_depth to at least {}.",
                     r.root, r.level, r.owner.size())));
        }
        // Roots are split on slashes, so roots that share leading segments share nodes. That
        // sharing is what the domain-directory prefix check compares.
        with_path(domains, split(r.root, '/'), 0, model.relative_path);
        with_path(forest[{r.root, r.level}], r.owner, 0, model.relative_path);
    }
    for (const auto& [key, node] : forest) {
        inspect_owner(on, key.first, key.second, t, node, {}, out);
    }
    if (t != 0 && on.count("VTRVR503")) {
        inspect_prefix_owners(domains, t, out);
    }
    containers(on, request, out);
    return out;
}

// ---- the input ----

struct Input {
    std::set<std::string> on;
    vesk::models::EvaluateRequest request;
};

Input read_input(std::string_view data) {
    Input input;
    // The first two bytes form a little-endian word, and missing bytes read as zero.
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 2 && i < data.size(); ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    }
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        if ((bits >> i) & 1) {
            input.on.insert(std::string(codes[i]));
        }
    }
    data.remove_prefix(std::min<std::size_t>(2, data.size()));
    auto& config = input.request.config;
    for (std::size_t i = 0; i < std::size(threshold_names) && i < data.size(); ++i) {
        // Each byte modulo 5 gives 0 to 3, or 4, which leaves the threshold unset so the fallback
        // applies. A value of 0 disables the prefix checks.
        const unsigned value = static_cast<unsigned char>(data[i]) % 5;
        if (value < 4) {
            config.thresholds[std::string(threshold_names[i])] = value;
        }
    }
    data.remove_prefix(std::min<std::size_t>(std::size(threshold_names), data.size()));
    std::vector<std::string> levels;
    while (!data.empty()) {
        // A last line without a newline is taken whole. An empty line is skipped.
        const std::size_t end = std::min(data.find('\n'), data.size());
        const std::string_view line = data.substr(0, end);
        data.remove_prefix(std::min(end + 1, data.size()));
        if (line.empty()) {
            continue;
        }
        const std::string rest(line.substr(1));
        switch (line[0]) {
            case 'L':
                levels.push_back(rest);
                break;
            case 'R':
                config.layout.domain_roots.push_back(rest);
                break;
            case 'M':
            case 'P': {
                vesk::models::Model model;
                // "M" lines are placed under models/. "P" lines keep the path as given, so paths
                // that fail to resolve can be written.
                model.relative_path = line[0] == 'M' ? "models/" + rest : rest;
                input.request.models.push_back(std::move(model));
                break;
            }
            case 'D': {
                if (rest.size() < 3) {
                    break;
                }
                vesk::models::ScopeDeclaration d;
                // Kind is the byte modulo 3 and scope is the byte modulo 4. For role, the byte
                // modulo 5 picks a name, and 4 leaves the role unset.
                d.kind = static_cast<vesk::models::DeclarationKind>(
                    static_cast<unsigned char>(rest[0]) % 3);
                d.scope =
                    static_cast<vesk::models::ScopeKind>(static_cast<unsigned char>(rest[1]) % 4);
                const std::string_view role_names[] = {"macros", "_enums", "constants", "enum"};
                const std::size_t role = static_cast<unsigned char>(rest[2]) % 5;
                if (role < 4) {
                    d.role = std::string(role_names[role]);
                }
                auto fields = split(rest.substr(3), '|');
                // Fields are padded or cut to four. An empty first field leaves role_root unset,
                // and "~" leaves no bucket. For "p|q|z" after the role root and bucket, the path
                // is "p|q" and z is dropped.
                fields.resize(4);
                if (!fields[0].empty()) {
                    d.role_root = fields[0];
                }
                if (fields[1] != "~") {
                    d.bucket_path = fields[1];
                }
                d.path = fields[2] + (fields[3].empty() ? "" : "|" + fields[3]);
                input.request.scope_index.declarations.push_back(std::move(d));
                break;
            }
            default:
                break;
        }
    }
    // The configured levels are replaced only when at least one "L" line appeared.
    if (!levels.empty()) {
        config.layout.levels = levels;
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) {
        return 0;
    }
    const Input input = read_input(std::string_view(reinterpret_cast<const char*>(data), size));
    // The catalogue is static because the selection holds pointers into it for the whole run.
    static const std::vector<vesk::models::RuleMetadata> rules = vesk::rules::catalogue();
    vesk::rules::Selection selection;
    for (const auto& rule : rules) {
        if (input.on.count(rule.code)) {
            selection.push_back(&rule);
        }
    }
    const auto selected = vesk::rules::selected_rule_map(selection);
    // Faults must be equal one by one, in order, including message and remediation text.
    if (vesk::rules::_helpers::domain_layout::evaluate_project(selected, input.request) !=
        reference(input.on, input.request)) {
        __builtin_trap();
    }
    return 0;
}
