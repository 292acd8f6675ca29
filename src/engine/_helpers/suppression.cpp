#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>
#include <variant>

#include "engine/_helpers/evaluation.hpp"
#include "files/main.hpp"
#include "rules/main.hpp"
#include "text/fill.hpp"
#include "tolvi_policy/lifecycle/main/apply_suppressions.hpp"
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

}  // namespace

std::expected<lifecycle::Finding, std::string> fault_to_finding(models::Fault fault) {
    if (fault.line > max_u32) {
        return std::unexpected(std::string("vesk fault line exceeds u32"));
    }
    if (fault.column > max_u32) {
        return std::unexpected(std::string("vesk fault column exceeds u32"));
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

    std::vector<std::string> selected_codes;
    selected_codes.reserve(selection.size());
    for (const models::RuleMetadata* rule : selection) {
        selected_codes.push_back(rule->code);
    }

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

    const auto grammar = tolvi_policy::policy::ProductRuleCodeGrammar::create(
        rules::builtin_namespace, rules::custom_namespace);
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
