// Records of the custom-host exchange: what one run of the child process takes and gives back.
//   HostInvocation run{stdout_limit, stderr_limit, "python3", {"host.py"}, request_bytes, {5, 0}};
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvi_policy::lifecycle {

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

}  // namespace tolvi_policy::lifecycle
