/*
 * Checks the findings, active codes, exact suppressions and scoped ignores of one suppression step
 * against the rule-code grammar and the repository-path rules, then indexes them so later lookups
 * are cheap. prepare_suppressions runs every check and returns at the first fault. Each exact
 * suppression goes into an ExactIndex keyed by code and then path, remembering its position in the
 * caller's list. Each scoped ignore becomes one compiled glob set. ignores_by_code is built only
 * for codes that occur among the findings, so is_scoped_ignored answers false for any other code.
 */
#include "tolvi_policy/lifecycle/_helpers/suppressions.hpp"

#include <set>
#include <string_view>
#include <utility>

#include "text/fill.hpp"
#include "text/trim.hpp"
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

using vesk::text::fill;
using vesk::text::is_blank;

LifecycleError invalid_input(std::string message) {
    return LifecycleError::InvalidInput{std::move(message)};
}

// Wraps the grammar test so findings, active codes and exact suppressions all fail with the same
// ExpectedExactRuleCode variant, which carries the offending code.
std::expected<void, LifecycleError> expect_exact(const policy::RuleCodeGrammar& grammar,
                                                 const std::string& code) {
    if (!grammar.rule_code_is_exact(code)) {
        return std::unexpected(LifecycleError{LifecycleError::ExpectedExactRuleCode{code}});
    }
    return {};
}

}  // namespace

std::expected<void, LifecycleError> ExactIndex::insert(const ExactSuppression& suppression,
                                                       std::size_t position) {
    // operator[] creates an empty location the first time a code and path pair is seen. A failed
    // insert leaves that entry behind, but prepare_suppressions drops the whole index on error.
    ExactLocation& location = locations_[suppression.code][suppression.path];
    const auto overlap = [&] {
        return std::unexpected(invalid_input(fill("overlapping exact suppressions for {} at {}",
                                                  suppression.code, suppression.path)));
    };
    // A whole-file suppression already covers every symbol, so any second suppression for the same
    // code and path is an overlap, whether it names a symbol or not.
    if (location.whole) {
        return overlap();
    }
    // A whole-file suppression is refused once a symbol suppression exists. For example, symbols
    // {"f"} followed by a whole-file entry gives an overlap.
    if (!suppression.symbol) {
        if (!location.symbols.empty()) {
            return overlap();
        }
        location.whole = position;
        return {};
    }
    // emplace reports false when the symbol is already present; that case is a duplicate, not an
    // overlap.
    if (!location.symbols.emplace(*suppression.symbol, position).second) {
        return std::unexpected(invalid_input(
            fill("duplicate exact suppression for {} at {}", suppression.code, suppression.path)));
    }
    return {};
}

// Two-level lookup that returns null when either the code or the path is unknown. The pointer
// stays valid only while the index is not changed.
const ExactLocation* ExactIndex::find(const std::string& code, const std::string& path) const {
    const auto by_code = locations_.find(code);
    if (by_code == locations_.end()) {
        return nullptr;
    }
    const auto by_path = by_code->second.find(path);
    return by_path == by_code->second.end() ? nullptr : &by_path->second;
}

std::optional<std::size_t> PreparedSuppressions::matching_exact_index(
    const Finding& finding) const {
    const ExactLocation* location = exact_index.find(finding.code, finding.path);
    if (location == nullptr) {
        return std::nullopt;
    }
    // A whole-file suppression wins, and by the insert rules its symbol map is empty. A finding
    // without a symbol can only be matched by a whole-file suppression.
    if (location->whole) {
        return location->whole;
    }
    if (finding.symbol) {
        const auto symbol = location->symbols.find(*finding.symbol);
        if (symbol != location->symbols.end()) {
            return symbol->second;
        }
    }
    return std::nullopt;
}

// True when any ignore whose selectors match the finding's code has a path set that matches the
// finding's path.
bool PreparedSuppressions::is_scoped_ignored(const Finding& finding) const {
    const auto listed = ignores_by_code.find(finding.code);
    if (listed == ignores_by_code.end()) {
        return false;
    }
    for (std::size_t index : listed->second) {
        if (ignore_sets[index].is_match(finding.path)) {
            return true;
        }
    }
    return false;
}

// Stops at the first pattern that fails to compile and returns that pattern's error.
std::expected<vesk::glob::GlobSet, LifecycleError> compile_paths(
    std::span<const std::string> patterns) {
    std::vector<vesk::glob::Pattern> globs;
    globs.reserve(patterns.size());
    for (const std::string& pattern : patterns) {
        auto glob = compile_pattern(pattern);
        if (!glob) {
            return std::unexpected(std::move(glob.error()));
        }
        globs.push_back(std::move(*glob));
    }
    // The matcher builds a set from parsed patterns without any further failure.
    return vesk::glob::GlobSet::build(globs);
}

std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const Finding> findings, std::span<const std::string> active_codes,
    std::span<const ExactSuppression> exact, std::span<const ScopedIgnore> ignores,
    const policy::RuleCodeGrammar& grammar) {
    // The views point into the findings' codes, which outlive this call. The set removes repeated
    // codes and keeps them in ascending byte order.
    std::set<std::string_view> finding_codes;
    for (const Finding& finding : findings) {
        if (auto checked = expect_exact(grammar, finding.code); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
        if (auto checked = validate_repository_path(finding.path); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
        finding_codes.insert(finding.code);
    }
    for (const std::string& code : active_codes) {
        if (auto checked = expect_exact(grammar, code); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
    }

    PreparedSuppressions prepared;
    // The loop index is stored as the position that matching_exact_index later returns.
    for (std::size_t position = 0; position < exact.size(); ++position) {
        const ExactSuppression& suppression = exact[position];
        if (auto checked = expect_exact(grammar, suppression.code); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
        if (auto checked = validate_repository_path(suppression.path); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
        if (is_blank(suppression.reason)) {
            return std::unexpected(invalid_input("suppression reason must be non-empty"));
        }
        if (auto inserted = prepared.exact_index.insert(suppression, position); !inserted) {
            return std::unexpected(std::move(inserted.error()));
        }
    }

    for (std::size_t position = 0; position < ignores.size(); ++position) {
        const ScopedIgnore& ignore = ignores[position];
        if (ignore.selectors.empty() || ignore.paths.empty() || is_blank(ignore.reason)) {
            return std::unexpected(
                invalid_input("scoped ignores require selectors, paths, and a non-empty reason"));
        }
        for (const std::string& selector : ignore.selectors) {
            // Selectors use the selector rule, not the exact-code rule, but a failure still
            // reports ExpectedExactRuleCode.
            if (!grammar.rule_selector_is_valid(selector)) {
                return std::unexpected(
                    LifecycleError{LifecycleError::ExpectedExactRuleCode{selector}});
            }
        }
        auto set = compile_paths(ignore.paths);
        if (!set) {
            return std::unexpected(std::move(set.error()));
        }
        // Each pass either returns or pushes exactly one set, so ignore_sets[position] is always
        // the set of the ignore at that position.
        prepared.ignore_sets.push_back(std::move(*set));
        for (std::string_view code : finding_codes) {
            for (const std::string& selector : ignore.selectors) {
                // The break adds a position at most once per code. Because positions grow with the
                // outer loop, each list stays ascending.
                if (policy::selector_matches_code(grammar, selector, code)) {
                    prepared.ignores_by_code[std::string(code)].push_back(position);
                    break;
                }
            }
        }
    }
    return prepared;
}

}  // namespace tolvi_policy::lifecycle::_helpers
