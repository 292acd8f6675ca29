// The lifecycle errors that the custom-host run raises, built in one place.
//   return std::unexpected(host_timeout(1500));
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// Each builder wraps its argument in the matching LifecycleError alternative, and the text
// builders move the message in rather than copying it.
[[nodiscard]] inline LifecycleError invalid_input(std::string message) {
    return LifecycleError::InvalidInput{std::move(message)};
}
[[nodiscard]] inline LifecycleError host_launch_failed(std::string message) {
    return LifecycleError::HostLaunchFailed{std::move(message)};
}
[[nodiscard]] inline LifecycleError host_failed(std::string message) {
    return LifecycleError::HostFailed{std::move(message)};
}
// The timeout error carries only the millisecond count and no text of its own.
[[nodiscard]] inline LifecycleError host_timeout(std::uint64_t millis) {
    return LifecycleError::HostTimeout{millis};
}
// The capture-limit error records which output stream went over and the limit it was given.
[[nodiscard]] inline LifecycleError host_capture_limit(HostOutputStream stream,
                                                       std::uint64_t limit) {
    return LifecycleError::HostCaptureLimit{stream, limit};
}
// Lets a caller tell a capture-limit failure apart from the other host errors without unpacking
// the alternative itself.
[[nodiscard]] inline bool is_capture_limit(const LifecycleError& error) {
    return error.is<LifecycleError::HostCaptureLimit>();
}

}  // namespace tolvi_policy::lifecycle::_helpers
