// The checked, indexed form of exact suppressions and scoped ignores that one suppression step
// builds before it drops any finding.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glob/main.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"
#include "tolvi_policy/lifecycle/models.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// The suppressions of one code at one path: either one covering the whole file, or some each
// covering one symbol, never both.
struct ExactLocation {
    std::optional<std::size_t> whole;
    std::map<std::string, std::size_t> symbols;
};

class ExactIndex {
  public:
    // Records the suppression at `position` of the caller's list, refusing overlaps and
    // repeated symbols.
    [[nodiscard]] std::expected<void, LifecycleError> insert(const ExactSuppression& suppression,
                                                             std::size_t position);

    [[nodiscard]] const ExactLocation* find(const std::string& code, const std::string& path) const;

  private:
    std::map<std::string, std::map<std::string, ExactLocation>> locations_;
};

struct PreparedSuppressions {
    ExactIndex exact_index;
    // One set per scoped ignore, in the caller's order.
    std::vector<vesk::glob::GlobSet> ignore_sets;
    // For each code among the findings, the ascending positions of the ignores selecting it.
    std::map<std::string, std::vector<std::size_t>> ignores_by_code;

    // The position of the exact suppression covering `finding`, if any.
    [[nodiscard]] std::optional<std::size_t> matching_exact_index(const Finding& finding) const;

    [[nodiscard]] bool is_scoped_ignored(const Finding& finding) const;
};

// Checks every input, in a fixed order (findings, active codes, exact suppressions, scoped
// ignores), and indexes them; the first fault ends the call.
[[nodiscard]] std::expected<PreparedSuppressions, LifecycleError> prepare_suppressions(
    std::span<const Finding> findings, std::span<const std::string> active_codes,
    std::span<const ExactSuppression> exact, std::span<const ScopedIgnore> ignores,
    const policy::RuleCodeGrammar& grammar);

// The patterns of one scoped ignore as one set.
[[nodiscard]] std::expected<vesk::glob::GlobSet, LifecycleError> compile_paths(
    std::span<const std::string> patterns);

}  // namespace tolvi_policy::lifecycle::_helpers
