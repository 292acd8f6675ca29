// TEMPORARY stand-in until the lifecycle errors land; replaced on merge.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
namespace tolvi_policy::lifecycle {
enum class HostOutputStream : std::uint8_t { Stdout, Stderr };
inline std::string_view to_text(HostOutputStream s) {
    return s == HostOutputStream::Stdout ? "stdout" : "stderr";
}
struct LifecycleError {
    enum class Kind {
        InvalidInput,
        SerializationFailed,
        HostLaunchFailed,
        HostFailed,
        HostTimeout,
        HostCaptureLimit,
        HostProtocolMismatch,
        HostRuntimeVersionMismatch,
        InvalidHostResponse
    };
    Kind kind;
    std::string text;
};
inline std::string to_text(const LifecycleError& e) {
    return e.text;
}
}  // namespace tolvi_policy::lifecycle
