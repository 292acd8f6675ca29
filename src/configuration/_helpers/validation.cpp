/*
 * Checks a project configuration's content and returns the message of the first problem found.
 * `validate` walks the sections in a fixed order, layout lists first and everything that needs the
 * rule-code grammar last, so when several sections are faulty the earliest one's fault is
 * reported. Each layout list goes through a per-entry path test, a duplicate test and an overlap
 * test, which maps the entries onto a SegmentTree of their segments and walks it twice.
 */
#include "configuration/_helpers/validation.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "configuration/main.hpp"
#include "glob/main.hpp"
#include "models/configuration/thresholds.hpp"
#include "text/fill.hpp"
#include "text/trim.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace vesk::configuration {

namespace _helpers {

namespace {

using Checked = std::expected<void, std::string>;

Checked fail(std::string message) {
    return std::unexpected(std::move(message));
}

// The layout lists: each entry normalised and given once, and no entry inside another. The
// lists come from the project file, so a hostile one may be long: every test here is linear.
Checked validate_layout_list(std::span<const std::string> entries, std::string_view label,
                             std::string_view duplicate_message) {
    // Views into `entries`, valid for this call. Each entry's shape is tested before its lookup,
    // so ["a", "a", "b/.."] reports the duplicate "a", while ["a/..", "a/.."] reports the shape of
    // the first.
    std::unordered_set<std::string_view> earlier;
    for (const std::string& entry : entries) {
        if (auto checked = validate_relative_path(entry, label); !checked) {
            return checked;
        }
        if (!earlier.insert(entry).second) {
            return fail(text::fill(duplicate_message, entry));
        }
    }
    // Reached only with normalised, distinct entries, so no equal pair gets here. An empty list
    // passes all three tests.
    return validate_non_overlapping_paths(entries, label);
}

// The paths as a tree of their "/"-separated segments: an entry lies inside another exactly
// when the other's node is an ancestor of its own.
class SegmentTree {
  public:
    // Being the largest size_t, the starting pair {none, none} compares above every real pair.
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // The node reached from `parent` by `segment`, created when new.
    std::size_t child(std::size_t parent, std::string_view segment) {
        // The next id, first_entry_.size(), is kept only when the edge is new, and the pushed slot
        // keeps ids equal to positions in first_entry_. On a fresh tree child(0, "a") makes node
        // 1, and a repeat call returns 1 again.
        const auto [found, added] =
            children_.try_emplace(Edge{parent, segment}, first_entry_.size());
        if (added) {
            first_entry_.push_back(none);
        }
        return found->second;
    }

    // The first list position whose entry ends at `node`, or `none`.
    std::size_t& first_entry(std::size_t node) { return first_entry_[node]; }

  private:
    // The segment is a view, not a copy: the paths walked must outlive the tree.
    struct Edge {
        std::size_t parent;
        std::string_view segment;
        bool operator==(const Edge&) const = default;
    };
    struct EdgeHash {
        std::size_t operator()(const Edge& edge) const {
            return std::hash<std::string_view>{}(edge.segment) ^
                   (edge.parent * 0x9E3779B97F4A7C15U);
        }
    };
    std::unordered_map<Edge, std::size_t, EdgeHash> children_;
    std::vector<std::size_t> first_entry_{none};  // node 0 is the root
};

// Calls `visit(node, is_last)` for the node of each segment of `path` in turn.
template <class Visit>
void walk_segments(SegmentTree& tree, std::string_view path, Visit visit) {
    // Every walk starts at the root, so "a/b" and "a/c" share the node of "a".
    std::size_t node = 0;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        const bool last = slash == std::string_view::npos;
        // For "ab/cd" the first turn takes [0, 2) = "ab". The second finds no slash and takes [3,
        // 5) = "cd" as the last segment. An empty path gives one empty, last segment.
        node = tree.child(node, path.substr(start, (last ? path.size() : slash) - start));
        visit(node, last);
        if (last) {
            return;
        }
        start = slash + 1;
    }
}

// Needs paths, thresholds and a non-blank reason. Each threshold name must be known and per-model,
// and each path non-blank and a parseable glob; the first failure in that order is returned.
Checked validate_threshold_override(const models::ThresholdOverride& entry) {
    if (entry.paths.empty() || entry.thresholds.empty() || text::is_blank(entry.reason)) {
        return fail("vesk.threshold_overrides requires paths, thresholds, and reason");
    }
    for (const auto& [name, value] : entry.thresholds) {
        const auto known = models::parse_threshold_name(name);
        if (!known || !models::threshold_definition(*known).per_model) {
            return fail(text::fill("unknown vesk threshold override: {}", name));
        }
    }
    for (const std::string& path : entry.paths) {
        if (text::is_blank(path)) {
            return fail("vesk threshold override paths must be non-empty globs");
        }
        // Parsed as the rules will compile it later, untrimmed; only the parse is checked.
        if (auto parsed = glob::parse(path, glob::Options::defaults()); !parsed) {
            return fail(text::fill("invalid vesk threshold override path {}: {}", path,
                                   parsed.error().message()));
        }
    }
    return {};
}

Checked validate_selectors(std::span<const std::string> selectors,
                           const tolvi_policy::policy::RuleCodeGrammar& grammar) {
    for (const std::string& selector : selectors) {
        if (!grammar.rule_selector_is_valid(selector)) {
            return fail(text::fill("malformed vesk rule selector: {}", selector));
        }
    }
    return {};
}

}  // namespace

bool is_normalized_relative_path(std::string_view path) {
    if (text::is_blank(path) || path.find('\\') != std::string_view::npos ||
        path.find("//") != std::string_view::npos || path.ends_with('/')) {
        return false;
    }
    // With no '/', npos makes substr keep the whole path, so a bare "C:" is caught as a first
    // segment ending in ':'.
    const std::string_view first = path.substr(0, path.find('/'));
    if (first.ends_with(':') || path.starts_with('/') || first == ".") {
        return false;
    }
    // Visits every segment; after the last one, start becomes size()+1 and the loop ends. "a/../b"
    // fails on its second segment, while "a/./b" passes, as only a leading "." is refused above.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

Checked validate_relative_path(std::string_view path, std::string_view label) {
    if (!is_normalized_relative_path(path)) {
        return fail(text::fill("{} entries must be normalized project-relative paths", label));
    }
    return {};
}

Checked validate_non_overlapping_paths(std::span<const std::string> paths, std::string_view label) {
    // The first overlapping pair (i, j), i before j, in the order (0,1), (0,2), ..., (1,2), ...
    // For an entry and one of its proper ancestors, the smallest pair they form joins the entry
    // with the ancestor's first occurrence; the smallest of those pairs is the answer.
    SegmentTree tree;
    // First pass: each node where entries end records the smallest such list position, and later
    // duplicates leave it unchanged.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        walk_segments(tree, paths[i], [&](std::size_t node, bool last) {
            if (last && tree.first_entry(node) == SegmentTree::none) {
                tree.first_entry(node) = i;
            }
        });
    }
    std::pair<std::size_t, std::size_t> first{SegmentTree::none, SegmentTree::none};
    // Second pass: at each proper ancestor on an entry's walk, the first entry ending there pairs
    // with it. The entry's own node is skipped, since equal entries do not overlap. For ["a/b",
    // "c", "a"], entry 0 passes node "a", where entry 2 ends, giving (0, 2), and the message names
    // "a/b" and "a".
    for (std::size_t k = 0; k < paths.size(); ++k) {
        walk_segments(tree, paths[k], [&](std::size_t node, bool last) {
            const std::size_t outer = tree.first_entry(node);
            if (!last && outer != SegmentTree::none) {
                // The ancestor may sit before or after k in the list. minmax orders the pair so
                // that std::pair's comparison follows the list order described above.
                const std::pair<std::size_t, std::size_t> pair = std::minmax(outer, k);
                first = std::min(first, pair);
            }
        });
    }
    if (first.first != SegmentTree::none) {
        return fail(text::fill("{} entries must not overlap: {}, {}", label, paths[first.first],
                               paths[first.second]));
    }
    return {};
}

}  // namespace _helpers

// Levels must be non-empty, which validate_layout_list alone would accept; domain roots may be
// empty. Each failure returns at once.
std::expected<void, std::string> validate(const models::VeskConfig& config) {
    using _helpers::Checked;
    using _helpers::fail;

    if (config.layout.levels.empty()) {
        return fail("vesk.layout.levels must contain at least one normalized relative path");
    }
    if (auto checked = _helpers::validate_layout_list(config.layout.levels, "vesk.layout.levels",
                                                      "duplicate vesk layout level: {}");
        !checked) {
        return checked;
    }
    if (auto checked =
            _helpers::validate_layout_list(config.layout.domain_roots, "vesk.layout.domain_roots",
                                           "duplicate vesk layout domain root: {}");
        !checked) {
        return checked;
    }
    if (!_helpers::is_normalized_relative_path(config.sql_tests.pipeline_directory)) {
        return fail(
            "vesk.sql_tests.pipeline_directory must be a normalized path relative to tests/unit");
    }
    for (const auto& [name, value] : config.thresholds) {
        if (!models::parse_threshold_name(name)) {
            return fail(text::fill("unknown vesk thresholds: {}", name));
        }
    }
    for (const models::ThresholdOverride& entry : config.threshold_overrides) {
        if (auto checked = _helpers::validate_threshold_override(entry); !checked) {
            return checked;
        }
    }

    // Built on each call. If building fails, its message is returned as is, since every check
    // below needs the grammar.
    auto grammar = tolvi_policy::policy::ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    if (!grammar) {
        return fail(std::move(grammar.error()));
    }
    if (auto checked = _helpers::validate_selectors(config.select, *grammar); !checked) {
        return checked;
    }
    if (auto checked = _helpers::validate_selectors(config.ignore, *grammar); !checked) {
        return checked;
    }
    // Option keys must be exact codes, whereas select and ignore accept any selector the grammar
    // allows.
    for (const auto& [code, options] : config.rule_options) {
        if (!grammar->rule_code_is_exact(code)) {
            return fail(text::fill("invalid vesk rule code: {}", code));
        }
    }
    // The blank test comes first, so a blank rule gets the field message, not the invalid-code
    // one.
    for (const models::RuleException& exception : config.rule_exceptions) {
        if (text::is_blank(exception.rule) || text::is_blank(exception.path) ||
            text::is_blank(exception.reason)) {
            return fail("vesk.rule_exceptions fields must be non-empty strings");
        }
        if (!grammar->rule_code_is_exact(exception.rule)) {
            return fail(text::fill("invalid vesk rule code: {}", exception.rule));
        }
    }
    for (const models::RuleIgnore& ignore : config.rule_ignores) {
        if (ignore.rules.empty() || ignore.paths.empty() || text::is_blank(ignore.reason)) {
            return fail("vesk.rule_ignores requires rules, paths, and reason");
        }
        if (auto checked = _helpers::validate_selectors(ignore.rules, *grammar); !checked) {
            return checked;
        }
    }
    for (const models::SelectStarAllow& allowance : config.select_star_allow) {
        if (allowance.paths.empty() || text::is_blank(allowance.reason)) {
            return fail("vesk.select_star_allow requires paths and reason");
        }
    }
    return {};
}

}  // namespace vesk::configuration
