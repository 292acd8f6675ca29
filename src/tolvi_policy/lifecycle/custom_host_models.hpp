// Records of the custom host: one run of the child process (`HostInvocation`, `HostOutput`)
// and the request/response protocol on top of it (`CustomHostRequest`, `RawCustomHostResponse`,
// `CustomHostInvocation`, `CustomHostResponse`), with the JSON field tables of the two records
// that cross the pipe.
//   CustomHostRequest<json::Value> request{custom_host_protocol, "1.4.2", payload};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace tolvi_policy::lifecycle {

// The only protocol version this library speaks.
inline constexpr std::uint32_t custom_host_protocol = 1;

// The capture limits an engine passes for its custom host.
inline constexpr std::uint64_t custom_host_stdout_limit = 16'777'216;
inline constexpr std::uint64_t custom_host_stderr_limit = 1'048'576;

// A length of time as whole seconds plus the nanoseconds below one second.
struct HostDuration {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

// One run of a child process: the program with its arguments, the bytes for its standard
// input, the capture limits of its two output streams and the bound of the whole run.
struct HostInvocation {
    std::uint64_t stdout_limit = 0;
    std::uint64_t stderr_limit = 0;
    std::string program;
    std::vector<std::string> arguments;
    std::string stdin;
    HostDuration timeout;
};

// What a run captured, with the leader's raw wait status (0 for a normal exit with code 0).
struct HostOutput {
    std::string stdout;
    std::string stderr;
    int status = 0;
};

// What the caller sends to the host, generic over its payload P (anything with a JSON codec).
template <typename P>
struct CustomHostRequest {
    std::uint32_t protocol = custom_host_protocol;
    std::string runtime_version;
    P payload{};
};

// The host's reply as read from its standard output. A null `error` or `payload` reads as
// absent.
struct RawCustomHostResponse {
    std::uint32_t protocol = 0;
    std::string runtime_version;
    std::optional<std::string> error;
    std::optional<vesk::json::Value> payload;
    std::vector<std::string> messages;
};

// The input of one custom-host call; the request is borrowed for the length of the call.
template <typename P>
struct CustomHostInvocation {
    std::uint64_t stdout_limit = 0;
    std::uint64_t stderr_limit = 0;
    std::string program;
    std::vector<std::string> arguments;
    const CustomHostRequest<P>& request;
    HostDuration timeout;
};

// A successful answer with its typed payload T. `messages` holds the host's own messages
// followed by its trimmed standard error when that is not empty.
template <typename T>
struct CustomHostResponse {
    std::uint32_t protocol = 0;
    std::string runtime_version;
    std::optional<std::string> error;
    std::optional<T> payload;
    std::vector<std::string> messages;
};

}  // namespace tolvi_policy::lifecycle

template <typename P>
struct vesk::json::Record<tolvi_policy::lifecycle::CustomHostRequest<P>> {
    using R = tolvi_policy::lifecycle::CustomHostRequest<P>;
    static constexpr std::string_view name = "CustomHostRequest";
    static constexpr auto fields = std::tuple{
        json::field("protocol", &R::protocol, json::required),
        json::field("runtime_version", &R::runtime_version, json::required),
        json::field("payload", &R::payload, json::required),
    };
};

template <>
struct vesk::json::Record<tolvi_policy::lifecycle::RawCustomHostResponse> {
    using R = tolvi_policy::lifecycle::RawCustomHostResponse;
    static constexpr std::string_view name = "RawCustomHostResponse";
    static constexpr auto fields = std::tuple{
        json::field("protocol", &R::protocol, json::required),
        json::field("runtime_version", &R::runtime_version, json::required),
        json::field("error", &R::error, json::optional),
        json::field("payload", &R::payload, json::optional),
        json::field("messages", &R::messages, json::required),
    };
};
