// The lifecycle records a product hands to the library and gets back: findings, the report
// summary, exact suppressions, scoped ignores and the result of applying them.
//
//   Finding finding{.code = fault.code, .path = fault.path, .message = fault.message};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvi_policy::lifecycle {

// One rule violation as the library sees it. The library never changes a finding; it moves,
// drops, copies and reorders whole findings.
struct Finding {
    std::string code{};
    std::string path{};
    std::string message{};
    // A symbol inside the file; an exact suppression with a symbol covers only findings with it.
    std::optional<std::string> symbol{};
    std::optional<std::string> remediation{};
    std::optional<std::uint32_t> line{};
    std::optional<std::uint32_t> column{};
    // Counted apart in the summary and sorted after an otherwise equal finding.
    bool warning = false;

    bool operator==(const Finding&) const = default;
};

struct ReportSummary {
    std::uint64_t blocking = 0;
    std::uint64_t warnings = 0;
    std::uint64_t suppressed = 0;
    std::uint64_t ignored = 0;

    bool operator==(const ReportSummary&) const = default;
};

// One exact rule code at one repository path, optionally narrowed to one symbol. It must keep
// matching a finding while its rule is active.
struct ExactSuppression {
    std::string code{};
    std::string path{};
    std::string reason{};
    // Absent: the whole file. Present: only findings carrying this symbol.
    std::optional<std::string> symbol{};
};

// Rule selectors and path patterns whose findings are dropped silently.
struct ScopedIgnore {
    std::vector<std::string> selectors{};
    std::vector<std::string> paths{};
    std::string reason{};
};

// What is left after exact suppressions and scoped ignores, in the finding order.
struct SuppressionResult {
    std::vector<Finding> findings;
    // Distinct exact suppressions that matched at least one finding.
    std::uint64_t suppressed = 0;
    // Findings removed by scoped ignores.
    std::uint64_t ignored = 0;
};

}  // namespace tolvi_policy::lifecycle
