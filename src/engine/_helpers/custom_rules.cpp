/*
 * Runs the selected custom rules through an external host and returns its faults. The codes of the
 * selected custom rules are added to a copy of the request's host payload under "selected_codes".
 * The host then runs under output and time limits, and its answer is accepted only if every fault
 * belongs to one of those rules.
 */
#include <utility>

#include "engine/_helpers/evaluation.hpp"
#include "json/value.hpp"
#include "text/fill.hpp"
#include "tolvi_policy/lifecycle/main/run_custom_host.hpp"

namespace vesk::engine::_helpers::evaluation {

tolvi_policy::lifecycle::HostDuration host_time_limit(std::uint64_t timeout_millis) {
    // Gives whole seconds plus the leftover milliseconds in nanoseconds: 2500 ms gives {2,
    // 500000000}. The remainder is below 1000, so the product fits in 32 bits.
    return {timeout_millis / 1000, static_cast<std::uint32_t>(timeout_millis % 1000) * 1'000'000u};
}

std::expected<std::vector<models::Fault>, std::string> evaluate_custom_rules(
    const models::EvaluateRequest& request, const rules::SelectedRuleMap& selected) {
    namespace lifecycle = tolvi_policy::lifecycle;
    json::Array codes;
    for (const auto& [code, rule] : selected) {
        if (rule->custom) {
            codes.emplace_back(code);
        }
    }
    // With no custom rule selected no host is needed, even when the request names none.
    if (codes.empty()) {
        return std::vector<models::Fault>{};
    }
    if (!request.custom_host) {
        return std::unexpected(std::string("selected custom vesk rules require a custom host"));
    }
    const models::CustomHostSpec& host = *request.custom_host;
    json::Value payload = host.payload;
    json::Object* object = payload.as_object();
    if (object == nullptr) {
        return std::unexpected(std::string("custom vesk host payload must be an object"));
    }
    // Overwrites any "selected_codes" the request's payload already had.
    object->insert_or_assign("selected_codes", json::Value(std::move(codes)));

    const lifecycle::CustomHostRequest<json::Value> host_request{
        lifecycle::custom_host_protocol, host.runtime_version, std::move(payload)};
    auto response = lifecycle::run_custom_host<std::vector<models::Fault>>(
        lifecycle::CustomHostInvocation<json::Value>{
            lifecycle::custom_host_stdout_limit, lifecycle::custom_host_stderr_limit, host.program,
            host.arguments, host_request, host_time_limit(host.timeout_millis)});
    if (!response) {
        return std::unexpected(lifecycle_error(response.error()));
    }
    if (!response->payload) {
        return std::unexpected(
            std::string("custom vesk host returned no fault payload after successful validation"));
    }
    // A single fault for a rule that is not selected, or not custom, rejects the whole answer.
    for (const models::Fault& fault : *response->payload) {
        const auto found = selected.find(fault.code);
        if (found == selected.end() || !found->second->custom) {
            return std::unexpected(
                text::fill("custom vesk host returned a fault for unselected rule {}", fault.code));
        }
    }
    return std::move(*response->payload);
}

}  // namespace vesk::engine::_helpers::evaluation
