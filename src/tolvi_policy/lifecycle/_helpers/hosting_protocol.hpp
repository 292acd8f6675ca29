// The untyped half of the custom-host call: the checks of a request before anything starts,
// and the run of the host with the checks of its exit status and of its response. The typed
// entry `run_custom_host` wraps these around the payload conversions.
//   auto response = exchange_with_host(invocation, custom_host_protocol, "1.4.2");
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "tolvi_policy/lifecycle/custom_host_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// A response that passed every check; its payload is still a JSON value.
struct CheckedHostResponse {
    std::uint32_t protocol = 0;
    std::string runtime_version;
    vesk::json::Value payload;
    std::vector<std::string> messages;
};

// The protocol, the runtime version and the capture limits of a call, checked in this order.
[[nodiscard]] std::expected<void, LifecycleError> check_custom_host_call(
    std::uint32_t protocol, std::string_view runtime_version, std::uint64_t stdout_limit,
    std::uint64_t stderr_limit);

// The request as sent on the wire: its canonical JSON text (the line feed comes with the run).
[[nodiscard]] std::expected<std::string, LifecycleError> encode_host_request(
    const vesk::json::Value& request);

// Runs the host and checks its exit status and its response against the request's protocol
// and runtime version.
[[nodiscard]] std::expected<CheckedHostResponse, LifecycleError> exchange_with_host(
    const HostInvocation& invocation, std::uint32_t protocol, std::string_view runtime_version);

}  // namespace tolvi_policy::lifecycle::_helpers
