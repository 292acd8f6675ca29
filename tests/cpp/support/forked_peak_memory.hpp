// Runs one piece of test code in a forked child of its own, so that the child's peak resident
// size says what that code alone takes. The child's address space is capped a little above
// what it already maps, so code that would read something huge into memory fails fast there
// instead of pressing on the whole machine.
//
//   EXPECT_EQ(run_forked_within(16 * 1024, [&] { return fingerprint(dir).size() == 64; }),
//             ForkedRun::Within);
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vesk::test_support {

// A field of /proc/self/status in KiB ("VmHWM", "VmSize"); -1 when unknown.
inline long process_status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

enum class ForkedRun {
    Within,         // the job answered true and the peak grew by less than the budget
    OverBudget,     // the job answered true but the peak grew by the budget or more
    JobFailed,      // the job answered false
    NoMeasurement,  // the peak or the mapped size could not be read
    Crashed,        // the job threw (out of memory), or the child ended by a signal or an
                    // exit code of its own
};

inline std::ostream& operator<<(std::ostream& out, ForkedRun run) {
    constexpr std::string_view names[] = {"Within", "OverBudget", "JobFailed", "NoMeasurement",
                                          "Crashed"};
    return out << names[static_cast<int>(run)];
}

// Runs `job` in a forked child whose peak resident size is reset first and whose address space
// may grow by at most `headroom_kib` more.
inline ForkedRun run_forked_within(long budget_kib, const std::function<bool()>& job,
                                   long headroom_kib = 1024L * 1024L) {
    const pid_t child = ::fork();
    if (child < 0) {
        return ForkedRun::NoMeasurement;
    }
    if (child == 0) {
        const long mapped = process_status_kib("VmSize");
        if (mapped < 0) {
            ::_exit(static_cast<int>(ForkedRun::NoMeasurement));
        }
        const rlimit cap{static_cast<rlim_t>(mapped + headroom_kib) * 1024,
                         static_cast<rlim_t>(mapped + headroom_kib) * 1024};
        ::setrlimit(RLIMIT_AS, &cap);
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
        const long before = process_status_kib("VmHWM");
        bool answered = false;
        try {
            answered = job();
        } catch (...) {  // out of memory under the cap: never back into the test runner
            ::_exit(static_cast<int>(ForkedRun::Crashed));
        }
        const long after = process_status_kib("VmHWM");
        if (before < 0 || after < 0) {
            ::_exit(static_cast<int>(ForkedRun::NoMeasurement));
        }
        if (!answered) {
            ::_exit(static_cast<int>(ForkedRun::JobFailed));
        }
        ::_exit(static_cast<int>(after - before < budget_kib ? ForkedRun::Within
                                                             : ForkedRun::OverBudget));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return ForkedRun::NoMeasurement;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > static_cast<int>(ForkedRun::Crashed)) {
        return ForkedRun::Crashed;
    }
    return static_cast<ForkedRun>(WEXITSTATUS(status));
}

}  // namespace vesk::test_support
