// Runs a project's custom host: checks the request, sends it as one canonical JSON line on the
// host's standard input, runs the host under its deadline and capture limits, and checks its
// exit status and its JSON response strictly. Generic over the request payload P (anything
// with a JSON codec) and the response payload T (read from the response's JSON value).
//   auto response = run_custom_host<std::vector<Fault>>(CustomHostInvocation<json::Value>{
//       custom_host_stdout_limit, custom_host_stderr_limit, program, arguments, request, timeout});
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_protocol.hpp"
#include "tolvi_policy/lifecycle/custom_host_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle {

// Reads T from the response payload with T's JSON codec; the error text tells what is wrong.
template <typename T>
struct ReadPayloadWithCodec {
    std::expected<T, std::string> operator()(const vesk::json::Value& payload) const {
        return vesk::json::from_value<T>(payload);
    }
};

template <typename T, typename P, typename ReadPayload = ReadPayloadWithCodec<T>>
[[nodiscard]] std::expected<CustomHostResponse<T>, LifecycleError> run_custom_host(
    const CustomHostInvocation<P>& invocation, ReadPayload read_payload = {}) {
    const CustomHostRequest<P>& request = invocation.request;
    if (auto checked =
            _helpers::check_custom_host_call(request.protocol, request.runtime_version,
                                             invocation.stdout_limit, invocation.stderr_limit);
        !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    auto bytes = _helpers::encode_host_request(vesk::json::to_value(request));
    if (!bytes) {
        return std::unexpected(std::move(bytes.error()));
    }
    auto response = _helpers::exchange_with_host(
        HostInvocation{invocation.stdout_limit, invocation.stderr_limit, invocation.program,
                       invocation.arguments, std::move(*bytes), invocation.timeout},
        request.protocol, request.runtime_version);
    if (!response) {
        return std::unexpected(std::move(response.error()));
    }
    std::expected<T, std::string> payload = read_payload(response->payload);
    if (!payload) {
        return std::unexpected(LifecycleError::InvalidHostResponse{std::move(payload.error())});
    }
    return CustomHostResponse<T>{response->protocol, std::move(response->runtime_version),
                                 std::nullopt, std::move(*payload), std::move(response->messages)};
}

}  // namespace tolvi_policy::lifecycle
