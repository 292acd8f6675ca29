// The request engine's steps, each returning its result or one message, and the road that runs
// them in order.
//
//   auto response = evaluate_json(request_text);  // the response text, or one message
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/_helpers/cache.hpp"
#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "models/rule_metadata.hpp"
#include "rules/_helpers/catalogue.hpp"
#include "rules/models.hpp"
#include "tolvi_policy/lifecycle/custom_host_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace vesk::engine::_helpers::evaluation {

// --- exceptions and ignores, project fingerprint (landing separately) ---
[[nodiscard]] std::string lifecycle_error(const tolvi_policy::lifecycle::LifecycleError& error);
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> suppress_faults(
    const models::EvaluateRequest& request, const rules::_helpers::Selection& selection,
    std::vector<models::Fault> faults);
[[nodiscard]] std::expected<void, std::string> validate_exception_paths(
    const models::EvaluateRequest& request);
[[nodiscard]] std::expected<std::string, std::string> fingerprint_request_facts(
    std::string_view seed, const models::EvaluateRequest& request);
[[nodiscard]] std::expected<std::string, std::string> fingerprint_project(
    std::string_view project_dir, const models::EvaluateRequest& request);

// --- per-model cache and custom-rule run ---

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

// --- the road ---

// Every configured exception must name a catalogue rule, and every ignore selector must begin
// some catalogue code; the catalogue is in code order.
[[nodiscard]] std::expected<void, std::string> validate_suppression_codes(
    const models::VeskConfig& config, const std::vector<models::RuleMetadata>& catalogue);

// Steps after reading: version, configuration, selection, rules, cache and suppression.
[[nodiscard]] std::expected<std::string, std::string> evaluate_request(
    models::EvaluateRequest request);

// One request text in, the response text (compact JSON) or one message out.
[[nodiscard]] std::expected<std::string, std::string> evaluate_json(std::string_view request_json);

}  // namespace vesk::engine::_helpers::evaluation
