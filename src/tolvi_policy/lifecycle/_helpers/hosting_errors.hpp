// The lifecycle errors that the custom-host run raises, built in one place.
//   return std::unexpected(host_timeout(1500));
#pragma once

#include <cstdint>
#include <string>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

using Kind = LifecycleError::Kind;

[[nodiscard]] inline LifecycleError invalid_input(std::string message) {
    return {Kind::InvalidInput, std::move(message)};
}
[[nodiscard]] inline LifecycleError host_launch_failed(std::string message) {
    return {Kind::HostLaunchFailed, "could not launch custom host: " + message};
}
[[nodiscard]] inline LifecycleError host_failed(std::string message) {
    return {Kind::HostFailed, "custom host failed: " + message};
}
[[nodiscard]] inline LifecycleError host_timeout(std::uint64_t millis) {
    return {Kind::HostTimeout,
            "custom host exceeded its " + std::to_string(millis) + "ms execution timeout"};
}
[[nodiscard]] inline LifecycleError host_capture_limit(HostOutputStream stream,
                                                       std::uint64_t limit) {
    return {Kind::HostCaptureLimit, "custom host " + std::string(to_text(stream)) +
                                        " exceeded its " + std::to_string(limit) +
                                        "-byte capture limit"};
}
[[nodiscard]] inline bool is_capture_limit(const LifecycleError& error) {
    return error.kind == Kind::HostCaptureLimit;
}
[[nodiscard]] inline LifecycleError host_protocol_mismatch(std::uint32_t found,
                                                           std::uint32_t expected) {
    return {Kind::HostProtocolMismatch, "incompatible custom-host protocol " +
                                            std::to_string(found) + "; expected " +
                                            std::to_string(expected)};
}
[[nodiscard]] inline LifecycleError host_runtime_version_mismatch(std::string found,
                                                                  std::string expected) {
    return {Kind::HostRuntimeVersionMismatch,
            "custom-host runtime version " + found + " does not match " + expected};
}
[[nodiscard]] inline LifecycleError invalid_host_response(std::string message) {
    return {Kind::InvalidHostResponse, "invalid custom-host response: " + message};
}

}  // namespace tolvi_policy::lifecycle::_helpers
