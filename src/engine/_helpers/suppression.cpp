#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "engine/_helpers/evaluation.hpp"
#include "files/main.hpp"
#include "rules/main.hpp"
#include "text/fill.hpp"
#include "tolvi_policy/lifecycle/main/apply_suppressions.hpp"
#include "tolvi_policy/lifecycle/main/validate_repository_path.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace vesk::engine::_helpers::evaluation {

namespace lifecycle = tolvi_policy::lifecycle;

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

// True when the configured path could leave the project directory once joined to it: an
// absolute path replaces the directory, a ".." segment climbs out of it. A NUL byte would cut
// the path short.
bool leaves_project(std::string_view path) {
    if (path.starts_with('/') || path.find('\0') != std::string_view::npos) {
        return true;
    }
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Why a fault cannot become a finding: its line, then its column, past 32 bits.
std::optional<std::string> position_past_u32(const models::Fault& fault) {
    if (fault.line > max_u32) {
        return "vesk fault line exceeds u32";
    }
    if (fault.column > max_u32) {
        return "vesk fault column exceeds u32";
    }
    return std::nullopt;
}

std::expected<tolvi_policy::policy::ProductRuleCodeGrammar, std::string> rule_code_grammar() {
    return tolvi_policy::policy::ProductRuleCodeGrammar::create(rules::builtin_namespace,
                                                                rules::custom_namespace);
}

std::vector<std::string> codes_of(const rules::Selection& selection) {
    std::vector<std::string> codes;
    codes.reserve(selection.size());
    for (const models::RuleMetadata* rule : selection) {
        codes.push_back(rule->code);
    }
    return codes;
}

}  // namespace

std::expected<lifecycle::Finding, std::string> fault_to_finding(models::Fault fault) {
    if (auto past = position_past_u32(fault)) {
        return std::unexpected(std::move(*past));
    }
    return lifecycle::Finding{
        .code = std::move(fault.code),
        .path = std::move(fault.path),
        .message = std::move(fault.message),
        .symbol = std::nullopt,
        .remediation = std::move(fault.remediation),
        .line = static_cast<std::uint32_t>(fault.line),
        .column = static_cast<std::uint32_t>(fault.column),
        .warning = false,
    };
}

models::Fault finding_to_fault(lifecycle::Finding finding) {
    return models::Fault{
        .code = std::move(finding.code),
        .path = std::move(finding.path),
        .line = finding.line.value_or(1),
        .column = finding.column.value_or(1),
        .message = std::move(finding.message),
        .remediation = std::move(finding.remediation).value_or(std::string()),
    };
}

std::string lifecycle_error(const lifecycle::LifecycleError& error) {
    if (const auto* stale = error.get_if<lifecycle::LifecycleError::StaleSuppression>()) {
        return text::fill("stale vesk exception suppresses no fault: {} at {}", stale->code,
                          stale->path);
    }
    return "invalid vesk lifecycle: " + error.display();
}

std::expected<std::vector<models::Fault>, std::string> suppress_faults(
    const models::EvaluateRequest& request, const rules::Selection& selection,
    std::vector<models::Fault> faults) {
    if (request.config.rule_exceptions.empty() && request.config.rule_ignores.empty() &&
        faults.size() <= max_u32) {
        return sort_unsuppressed_faults(selection, std::move(faults));
    }
    return suppress_through_library(request, selection, std::move(faults));
}

std::expected<std::vector<models::Fault>, std::string> suppress_through_library(
    const models::EvaluateRequest& request, const rules::Selection& selection,
    std::vector<models::Fault> faults) {
    std::vector<lifecycle::Finding> findings;
    findings.reserve(faults.size());
    for (models::Fault& fault : faults) {
        auto finding = fault_to_finding(std::move(fault));
        if (!finding) {
            return std::unexpected(std::move(finding.error()));
        }
        findings.push_back(std::move(*finding));
    }
    faults = {};

    const std::vector<std::string> selected_codes = codes_of(selection);
    const models::VeskConfig& config = request.config;
    std::vector<lifecycle::ExactSuppression> exact;
    exact.reserve(config.rule_exceptions.size());
    for (const models::RuleException& exception : config.rule_exceptions) {
        exact.push_back({exception.rule, exception.path, exception.reason, std::nullopt});
    }
    std::vector<lifecycle::ScopedIgnore> ignores;
    ignores.reserve(config.rule_ignores.size());
    for (const models::RuleIgnore& ignore : config.rule_ignores) {
        ignores.push_back({ignore.rules, ignore.paths, ignore.reason});
    }

    const auto grammar = rule_code_grammar();
    if (!grammar) {
        return std::unexpected(grammar.error());
    }

    auto result = lifecycle::apply_suppressions(std::move(findings), selected_codes, exact, ignores,
                                                *grammar);
    if (!result) {
        return std::unexpected(lifecycle_error(result.error()));
    }
    // The library's order is the response's order.
    std::vector<models::Fault> remaining;
    remaining.reserve(result->findings.size());
    for (lifecycle::Finding& finding : result->findings) {
        remaining.push_back(finding_to_fault(std::move(finding)));
    }
    return remaining;
}

std::expected<std::vector<models::Fault>, std::string> sort_unsuppressed_faults(
    const rules::Selection& selection, std::vector<models::Fault> faults) {
    // The conversion's checks, every fault before any code or path is looked at.
    for (const models::Fault& fault : faults) {
        if (auto past = position_past_u32(fault)) {
            return std::unexpected(std::move(*past));
        }
    }
    const auto grammar = rule_code_grammar();
    if (!grammar) {
        return std::unexpected(grammar.error());
    }

    // The library's checks in its order: each fault's code, then its path; then the selected
    // codes. A text that passed once passes again, so each distinct one is checked once. The
    // faults of one model come together, so the previous fault's texts answer most of them.
    // Each distinct path gets a slot, ranked below.
    std::unordered_set<std::string_view> exact_codes;
    std::unordered_map<std::string_view, std::uint32_t> path_slots;
    std::vector<std::string_view> paths;
    std::vector<std::uint32_t> fault_slots(faults.size());
    std::string_view previous_code;
    std::string_view previous_path;
    std::uint32_t previous_slot = 0;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const models::Fault& fault = faults[i];
        if (i == 0 || fault.code != previous_code) {
            if (!exact_codes.contains(fault.code)) {
                if (!grammar->rule_code_is_exact(fault.code)) {
                    return std::unexpected(lifecycle_error(
                        lifecycle::LifecycleError::ExpectedExactRuleCode{fault.code}));
                }
                exact_codes.insert(fault.code);
            }
            previous_code = fault.code;
        }
        if (i == 0 || fault.path != previous_path) {
            const auto [slot, added] =
                path_slots.try_emplace(fault.path, static_cast<std::uint32_t>(paths.size()));
            if (added) {
                if (auto checked = lifecycle::validate_repository_path(fault.path); !checked) {
                    return std::unexpected(lifecycle_error(checked.error()));
                }
                paths.push_back(fault.path);
            }
            previous_path = fault.path;
            previous_slot = slot->second;
        }
        fault_slots[i] = previous_slot;
    }
    for (const models::RuleMetadata* rule : selection) {
        if (!grammar->rule_code_is_exact(rule->code)) {
            return std::unexpected(
                lifecycle_error(lifecycle::LifecycleError::ExpectedExactRuleCode{rule->code}));
        }
    }

    // Paths by bytes, as ranks, so that most pairs are told apart by numbers alone.
    std::vector<std::uint32_t> by_path(paths.size());
    std::iota(by_path.begin(), by_path.end(), 0U);
    std::ranges::sort(by_path,
                      [&](std::uint32_t a, std::uint32_t b) { return paths[a] < paths[b]; });
    std::vector<std::uint32_t> rank(paths.size());
    for (std::uint32_t r = 0; r < by_path.size(); ++r) {
        rank[by_path[r]] = r;
    }

    // The library's order for the engine's findings: path, line, column, code, message,
    // remediation; faults equal in all of them keep their order.
    struct Key {
        std::uint32_t path_rank;
        std::uint32_t line;
        std::uint32_t column;
        std::uint32_t index;
    };
    std::vector<Key> keys(faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) {
        keys[i] = Key{rank[fault_slots[i]], static_cast<std::uint32_t>(faults[i].line),
                      static_cast<std::uint32_t>(faults[i].column), static_cast<std::uint32_t>(i)};
    }
    std::ranges::sort(keys, [&](const Key& a, const Key& b) {
        if (a.path_rank != b.path_rank) {
            return a.path_rank < b.path_rank;
        }
        if (a.line != b.line) {
            return a.line < b.line;
        }
        if (a.column != b.column) {
            return a.column < b.column;
        }
        const models::Fault& left = faults[a.index];
        const models::Fault& right = faults[b.index];
        if (const int order = left.code.compare(right.code); order != 0) {
            return order < 0;
        }
        if (const int order = left.message.compare(right.message); order != 0) {
            return order < 0;
        }
        if (const int order = left.remediation.compare(right.remediation); order != 0) {
            return order < 0;
        }
        return a.index < b.index;
    });
    // Each fault moved to its place, one cycle of the order at a time, so that no second list
    // of faults is built. A place whose key points at itself is done.
    for (std::uint32_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start) {
            continue;
        }
        models::Fault held = std::move(faults[start]);
        std::uint32_t place = start;
        while (keys[place].index != start) {
            const std::uint32_t from = keys[place].index;
            faults[place] = std::move(faults[from]);
            keys[place].index = place;
            place = from;
        }
        faults[place] = std::move(held);
        keys[place].index = place;
    }
    return faults;
}

std::expected<void, std::string> validate_exception_paths(const models::EvaluateRequest& request) {
    for (const models::RuleException& exception : request.config.rule_exceptions) {
        const auto missing = [&] {
            return std::unexpected(
                text::fill("vesk exception path does not exist: {}", exception.path));
        };
        if (leaves_project(exception.path)) {
            return missing();
        }
        // The same join as the cache root and the project walk.
        const auto found =
            files::status((std::filesystem::path(request.project_dir) / exception.path).string());
        if (!found || found->kind != files::FileKind::Regular) {
            return missing();
        }
    }
    return {};
}

}  // namespace vesk::engine::_helpers::evaluation
