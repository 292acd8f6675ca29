// The request engine's machinery: the evaluation road behind `evaluate_json` (engine/main.hpp),
// and the steps it runs besides the rules: the custom-rule run, the project fingerprint, the
// per-model cache identity, and the exceptions and ignores step that ends every evaluation.
//
//   auto response = evaluate_request(std::move(request), text.size());  // the text or a message
//   auto faults = suppress_faults(request, selection, std::move(collected));
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "models/rule_metadata.hpp"
#include "rules/models.hpp"
#include "tolvi_policy/lifecycle/custom_host_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"
#include "tolvi_policy/lifecycle/models.hpp"

namespace vesk::engine::_helpers::evaluation {

// ---------------------------------------------------------------------------------------------
// Exceptions and ignores (suppression.cpp)
//
// The collected faults go through the lifecycle library as findings: the project's rule
// exceptions must each keep covering a fault of a selected rule, its rule ignores drop faults
// silently, and what is left comes back in the library's finding order.
// ---------------------------------------------------------------------------------------------

// The fault's texts moved into a finding with its line, column and remediation present (the
// remediation also when empty). Fails when the line, then the column, does not fit in 32 bits.
[[nodiscard]] std::expected<tolvi_policy::lifecycle::Finding, std::string> fault_to_finding(
    models::Fault fault);

// The finding's texts moved back into a fault; an absent line or column becomes 1 and an absent
// remediation the empty text. The symbol and the warning flag are dropped.
[[nodiscard]] models::Fault finding_to_fault(tolvi_policy::lifecycle::Finding finding);

// The engine's wording of a library error: a stale exception names its code and path only,
// every other error is "invalid vesk lifecycle: " and the library's text.
[[nodiscard]] std::string lifecycle_error(const tolvi_policy::lifecycle::LifecycleError& error);

// Applies the configuration's rule exceptions and rule ignores to `faults` and returns the
// faults left, sorted by path, line, column, code, message and remediation. Only an exception
// of a selected rule can be stale. Every fault is converted before the library looks at any.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> suppress_faults(
    const models::EvaluateRequest& request, const rules::Selection& selection,
    std::vector<models::Fault> faults);

// What `suppress_faults` does when there are exceptions or ignores: every fault converted and
// handed to the library, what is left converted back.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> suppress_through_library(
    const models::EvaluateRequest& request, const rules::Selection& selection,
    std::vector<models::Fault> faults);

// What `suppress_faults` does without exceptions and ignores: the same checks, messages and
// order as `suppress_through_library` would give, each distinct code and path checked once and
// the faults sorted as they are.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> sort_unsuppressed_faults(
    const rules::Selection& selection, std::vector<models::Fault> faults);

// Every rule exception must name an existing regular file (links followed) under the project
// directory. An absolute path, a ".." segment or a NUL byte fails without touching the disk, so
// an exception cannot probe files outside the project.
[[nodiscard]] std::expected<void, std::string> validate_exception_paths(
    const models::EvaluateRequest& request);

// ---------------------------------------------------------------------------------------------
// Project fingerprint (project_fingerprint.cpp)
//
// A seed standing for the project's files, followed by the request's public declarations and
// SQL test facts, hashed into 64 lower-case hexadecimal characters. The seed is the request's
// `project_fingerprint` when the caller gives one, else the digest of the policy files.
// ---------------------------------------------------------------------------------------------

// SHA-256 of `seed` followed by the compact JSON text [public_enums,public_constants,sql_tests,
// sql_scenarios]. The models of the request play no part.
[[nodiscard]] std::string fingerprint_request_facts(std::string_view seed,
                                                    const models::EvaluateRequest& request);

// A directory that the project walk reached again by another path: `relative`, after it had
// walked it under the path `first`.
struct DirectoryAlias {
    std::string relative;
    std::string first;

    bool operator==(const DirectoryAlias&) const = default;
};

// What the project walk found, relative to the project directory, each list in walk order.
struct ProjectWalk {
    std::vector<std::string> files;
    std::vector<DirectoryAlias> aliases;
};

// The policy files below `project_dir` (names ending in .toml, .yaml, .yml, .sql or .py):
// depth first in name order, hidden entries included, directories named "target" left out,
// directory links followed unless they lead back onto the path walked down so far. Each
// directory is walked once, under the first path that reaches it; a later path to it is an
// alias. Only regular files are kept, and names that lead nowhere, so that such a file fails
// when it is read; an entry whose status fails otherwise fails the walk. Each entry is reached
// by name inside its open parent, so a way down through any number of links is walked (and its
// files read) as long as its path fits the system's length limit.
[[nodiscard]] std::expected<ProjectWalk, std::string> collect_policy_files(
    std::string_view project_dir);

// The seed is the SHA-256 of every policy file's relative path and bytes, in path order, where
// "/" ranks below every other byte (so "a/b.sql" comes before "a.b.sql"); an alias adds its
// path, a NUL and the path its directory was walked under instead of the files below it.
[[nodiscard]] std::expected<std::string, std::string> fingerprint_project(
    std::string_view project_dir, const models::EvaluateRequest& request);

// ---------------------------------------------------------------------------------------------
// Per-model cache identity and cached faults (model_cache_identity.cpp, cached_model_faults.cpp),
// custom-rule run (custom_rules.cpp)
// ---------------------------------------------------------------------------------------------

// The cache identity of one model: the library's batch fingerprint of the model under this
// rule set and project fingerprint ("model-local" when the call has none).
[[nodiscard]] std::expected<std::string, std::string> model_cache_identity(
    const models::Model& model, std::string_view ruleset_fingerprint,
    const std::optional<std::string>& project_fingerprint);

// The faults a cache hit serves for the model at `position` of the model order: the stored
// faults without those of the first-model checks, and, for position 0, those checks run afresh.
[[nodiscard]] std::vector<models::Fault> cached_model_faults(
    std::vector<models::Fault> cached, std::size_t position, const models::VeskConfig& config,
    const rules::SelectedRuleMap& selected, const models::EvaluateRequest& request);

// A host's time limit of `timeout_millis`, split into whole seconds and nanoseconds.
[[nodiscard]] tolvi_policy::lifecycle::HostDuration host_time_limit(std::uint64_t timeout_millis);

// The faults of the selected custom rules, answered by the project's custom host: no process
// when none is selected. The host inherits the caller's working directory, so a relative
// program or script path resolves against it, not against `project_dir`.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_custom_rules(
    const models::EvaluateRequest& request, const rules::SelectedRuleMap& selected);

// ---------------------------------------------------------------------------------------------
// The evaluation road (road.cpp)
// ---------------------------------------------------------------------------------------------

// Every configured exception must name a catalogue rule, and every ignore selector must begin
// some catalogue code; the catalogue is in code order.
[[nodiscard]] std::expected<void, std::string> validate_suppression_codes(
    const models::VeskConfig& config, const std::vector<models::RuleMetadata>& catalogue);

// Before a request text of `request_bytes` is read: a large one first hands back to the system
// what the caller has freed since (such as the text of its last response), so that the request's
// records do not come on top of it.
void make_room_for_request(std::size_t request_bytes);

// The road after the request text is read: version, configuration, selection, rules, cache and
// suppression. `request_bytes` is the size of the text the request was read from: a large one
// makes a call that hands its freed heap back to the system while its response is written.
[[nodiscard]] std::expected<std::string, std::string> evaluate_request(
    models::EvaluateRequest request, std::size_t request_bytes);

}  // namespace vesk::engine::_helpers::evaluation
