// The custom-host protocol around one run: request checks, exit-status failures, strict reading
// of the response and its checks.
#include "tolvi_policy/lifecycle/_helpers/hosting_protocol.hpp"

#include <utility>

#include "json/main.hpp"
#include "text/fill.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_status.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

// One text covers every broken case of the error-or-payload rule: both present, neither present,
// or an error of only white space.
constexpr std::string_view exactly_one =
    "response must contain exactly one non-empty error or payload";

}  // namespace

// The first failing check wins. A version of only white space counts as missing, and a zero limit
// on either stream is refused.
std::expected<void, LifecycleError> check_custom_host_call(std::uint32_t protocol,
                                                           std::string_view runtime_version,
                                                           std::uint64_t stdout_limit,
                                                           std::uint64_t stderr_limit) {
    if (protocol != custom_host_protocol) {
        return std::unexpected(
            LifecycleError::HostProtocolMismatch{protocol, custom_host_protocol});
    }
    if (vesk::text::is_blank(runtime_version)) {
        return std::unexpected(
            LifecycleError::InvalidInput{"custom host runtime version must be non-empty"});
    }
    if (stdout_limit == 0 || stderr_limit == 0) {
        return std::unexpected(
            LifecycleError::InvalidInput{"custom host output limits must be greater than zero"});
    }
    return {};
}

std::expected<std::string, LifecycleError> encode_host_request(const vesk::json::Value& request) {
    return vesk::json::write_canonical(request);
}

std::expected<CheckedHostResponse, LifecycleError> exchange_with_host(
    const HostInvocation& invocation, std::uint32_t protocol, std::string_view runtime_version) {
    // Any failure of the run itself is returned unchanged, before the exit status or the response
    // is looked at.
    auto output = exchange(invocation);
    if (!output) {
        return std::unexpected(std::move(output.error()));
    }
    // Stderr is decoded lossily, so bytes that are not UTF-8 never fail the call. The trimmed text
    // then serves as both the failure message and an extra message.
    const std::string stderr_text(
        vesk::text::trim_white_space(vesk::text::decode_lossy(output->stderr)));
    // A nonzero raw status fails the call with the host's stderr when there is any. Only an empty
    // stderr falls back to the status text, so raw status 256 gives "process exited with exit
    // status: 1".
    if (output->status != 0) {
        return std::unexpected(LifecycleError::HostFailed{
            stderr_text.empty()
                ? vesk::text::fill("process exited with {}", exit_status_text(output->status))
                : stderr_text});
    }

    // Stdout is parsed into the raw response shape, and the reader's error text becomes
    // InvalidHostResponse.
    auto response = vesk::json::read<RawCustomHostResponse>(output->stdout);
    if (!response) {
        return std::unexpected(LifecycleError::InvalidHostResponse{std::move(response.error())});
    }
    // The host's protocol is compared with the caller's argument, not the constant, and the
    // mismatch names the host's value first.
    if (response->protocol != protocol) {
        return std::unexpected(LifecycleError::HostProtocolMismatch{response->protocol, protocol});
    }
    if (vesk::text::is_blank(response->runtime_version)) {
        return std::unexpected(
            LifecycleError::InvalidHostResponse{"runtime_version must be non-empty"});
    }
    // The comparison is exact, with no trimming, so "1.4.2" and "1.4.2 " differ.
    if (response->runtime_version != runtime_version) {
        return std::unexpected(LifecycleError::HostRuntimeVersionMismatch{
            std::move(response->runtime_version), std::string(runtime_version)});
    }

    const bool has_error = response->error.has_value();
    const bool has_payload = response->payload.has_value();
    // Only a non-blank error with no payload becomes HostFailed. A blank error, both fields, or
    // neither field falls through to InvalidHostResponse.
    if (has_error && !has_payload && !vesk::text::is_blank(*response->error)) {
        // The host's own words, exactly as sent.
        return std::unexpected(LifecycleError::HostFailed{std::move(*response->error)});
    }
    if (has_error || !has_payload) {
        return std::unexpected(LifecycleError::InvalidHostResponse{std::string(exactly_one)});
    }

    CheckedHostResponse checked{response->protocol, std::move(response->runtime_version),
                                std::move(*response->payload), std::move(response->messages)};
    // Stderr from a successful run is kept as one more message after the host's own.
    if (!stderr_text.empty()) {
        checked.messages.push_back(stderr_text);
    }
    return checked;
}

}  // namespace tolvi_policy::lifecycle::_helpers
