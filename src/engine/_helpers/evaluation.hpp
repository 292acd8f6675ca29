// The steps of one evaluation that sit between the rules and the response: the exceptions and
// ignores step that ends every evaluation, and the project fingerprint that keys the per-model
// cache when rules looking beyond one model are selected.
//
//   auto faults = suppress_faults(request, selection, std::move(collected));
//   if (!faults) return std::unexpected(std::move(faults.error()));
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "rules/_helpers/catalogue.hpp"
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
    const models::EvaluateRequest& request, const rules::_helpers::Selection& selection,
    std::vector<models::Fault> faults);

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

// The policy files below `project_dir` (names ending in .toml, .yaml, .yml, .sql or .py),
// relative to it, in walk order: depth first in listing order, hidden entries included,
// directories named "target" left out, directory links followed unless they lead back onto
// the path walked down so far. Only regular files are kept, and names whose status cannot be
// read, so that such a file fails when it is read.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> collect_policy_files(
    std::string_view project_dir);

// The seed is the SHA-256 of every policy file's relative path and bytes, in path order, where
// "/" ranks below every other byte (so "a/b.sql" comes before "a.b.sql").
[[nodiscard]] std::expected<std::string, std::string> fingerprint_project(
    std::string_view project_dir, const models::EvaluateRequest& request);

}  // namespace vesk::engine::_helpers::evaluation
