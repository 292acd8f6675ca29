// The custom-host process exchange against real child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/host_process_fixture.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_status.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

using testing::HostProcessTest;
using testing::text_of;
using Clock = std::chrono::steady_clock;

// HostDuration is seconds, then nanoseconds. Five seconds is the timeout for runs expected to
// finish.
constexpr HostDuration five_seconds{5, 0};

// Both capture limits are 1 MiB (1 << 20 bytes), stdin defaults to empty and the timeout to five
// seconds. Tests change fields afterwards when they need other limits.
HostInvocation invocation(std::string program, std::vector<std::string> arguments,
                          std::string stdin = {}, HostDuration timeout = five_seconds) {
    return HostInvocation{1 << 20,          1 << 20, std::move(program), std::move(arguments),
                          std::move(stdin), timeout};
}

// Counts whole milliseconds of steady-clock time since start, for the timing bounds below.
long long millis_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(HostingClock, MillisOfTheConfiguredTimeout) {
    struct Case {
        const char* name;
        HostDuration duration;
        std::uint64_t expected;
    };
    // {1, 500'000'000} gives 1000 + 500 = 1500 ms, and any part below a whole millisecond is
    // truncated. max / 1000 + 1 seconds would overflow when multiplied by 1000, so the result
    // stops at the uint64 maximum instead.
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {"zero", {0, 0}, 0},
        {"one and a half seconds", {1, 500'000'000}, 1500},
        {"sub-millisecond part dropped", {0, 999'999}, 0},
        {"saturates instead of wrapping", {max / 1000 + 1, 0}, max},
        {"largest exact", {max / 1000, 0}, max / 1000 * 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(duration_millis(c.duration), c.expected) << c.name;
    }
}

TEST(HostingClock, DeadlinesFitOrAreRefused) {
    constexpr auto max_seconds = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        Instant start;
        HostDuration duration;
        std::optional<Instant> expected;
    };
    // Instants are seconds and nanoseconds, so 10.6 s + 1.5 s carries one second to give 12.1 s.
    // Adding to {10, 1} overflows only through that carry. A uint64 seconds count beyond the int64
    // range is refused outright.
    const Case cases[] = {
        {"nanoseconds carry", {10, 600'000'000}, {1, 500'000'000}, Instant{12, 100'000'000}},
        {"largest representable",
         {10, 0},
         {max_seconds - 10, 999'999'999},
         Instant{max_seconds, 999'999'999}},
        {"carry past the end", {10, 1}, {max_seconds - 10, 999'999'999}, std::nullopt},
        {"seconds past the end",
         {1, 0},
         {std::numeric_limits<std::uint64_t>::max(), 0},
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(add_duration(c.start, c.duration), c.expected) << c.name;
    }
}

TEST(HostingClock, WaitsAreClampedNeverNegative) {
    using std::chrono::nanoseconds;
    // time_until takes the current instant, the deadline and a cap. A passed deadline gives zero,
    // 5.9 s to 6.1 s gives 0.2 s, and any gap longer than 1.5 s is cut to the cap.
    const nanoseconds cap{1'500'000'000};
    EXPECT_EQ(time_until({5, 0}, {4, 0}, cap), nanoseconds{0});
    EXPECT_EQ(time_until({5, 900'000'000}, {6, 100'000'000}, cap), nanoseconds{200'000'000});
    EXPECT_EQ(time_until({5, 0}, {6, 200'000'000}, cap), nanoseconds{1'200'000'000});
    EXPECT_EQ(time_until({0, 0}, {std::numeric_limits<std::int64_t>::max(), 0}, cap), cap);
}

TEST(HostingStatus, ExitStatusTexts) {
    struct Case {
        const char* name;
        int status;
        std::string expected;
    };
    // SIGRTMIN is only known at run time, so this table is built at run time. Real-time signals
    // have no name in the text.
    const int realtime = SIGRTMIN + 1;
    // Statuses are raw wait values: the exit code sits in bits 8 to 15, a signal number in the low
    // bits, and 0x80 marks a core dump.
    const Case cases[] = {
        {"clean exit", 0, "exit status: 0"},
        {"exit code", 3 << 8, "exit status: 3"},
        {"largest exit code", 255 << 8, "exit status: 255"},
        {"killed", SIGKILL, "signal: 9 (SIGKILL)"},
        {"terminated", SIGTERM, "signal: 15 (SIGTERM)"},
        {"core dumped", SIGABRT | 0x80, "signal: 6 (SIGABRT) (core dumped)"},
        {"signal without a name", realtime, "signal: " + std::to_string(realtime)},
        {"unnamed with core", realtime | 0x80,
         "signal: " + std::to_string(realtime) + " (core dumped)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exit_status_text(c.status), c.expected) << c.name;
    }
}

TEST_F(HostProcessTest, FeedsStdinWithOneLineFeedAndCapturesBothStreams) {
    // cat copies all of stdin, so stdout shows exactly what was sent: the input plus one line
    // feed. The NUL case checks that nothing cuts the input at a zero byte. 200000 bytes is more
    // than a pipe buffer holds, so the run must read output while it still writes input, or both
    // sides would stall.
    const std::string host = script("echo.sh", "cat; echo warning >&2");
    for (const std::string& input : {std::string("{\"a\":1}"), std::string(),
                                     std::string("nul\0byte", 8), std::string(200'000, 'x')}) {
        auto output = exchange(invocation(host, {}, input));
        ASSERT_TRUE(output) << text_of(output.error());
        EXPECT_EQ(output->stdout, input + "\n");
        EXPECT_EQ(output->stderr, "warning\n");
        EXPECT_EQ(output->status, 0);
    }
}

TEST_F(HostProcessTest, PassesArgumentsInOrderWithoutAShell) {
    // The host drops the request line, then printf reuses the format "%s|" for each argument.
    // "$HOME" and "*" arrive unexpanded, and the empty argument adds a bare '|'.
    const std::string host = script("printf.sh", "read line; exec printf \"$@\"");
    auto output = exchange(invocation(host, {"%s|", "a b", "$HOME", "*", ""}));
    ASSERT_TRUE(output) << text_of(output.error());
    EXPECT_EQ(output->stdout, "a b|$HOME|*||");
}

TEST_F(HostProcessTest, ReportsTheRawExitStatus) {
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // Expected statuses are raw wait values: exit 3 is 3 << 8, and a death by signal is the signal
    // number itself.
    const Case cases[] = {
        {"exit code", "echo failed >&2; exit 3", 3 << 8},
        {"killed by a signal", "kill -KILL $$", SIGKILL},
        {"terminated by a signal", "kill -TERM $$", SIGTERM},
    };
    for (const Case& c : cases) {
        auto output = exchange(invocation(script("status.sh", c.body), {}));
        ASSERT_TRUE(output) << c.name << ": " << text_of(output.error());
        EXPECT_EQ(output->status, c.status) << c.name;
    }
}

TEST_F(HostProcessTest, ChildStartsWithDefaultSigpipeAndNoBlockedSignal) {
    // An interpreter ignores SIGPIPE and may block signals on its thread; neither may leak.
    struct sigaction ignore {};
    // This process ignores SIGPIPE and blocks SIGINT on the calling thread. The child's own status
    // must show neither, so the launch has to reset both for the child.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigset_t previous_mask;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask), 0);

    // The host takes its request line first, so the write of it cannot meet a closed pipe.
    const std::string host = script("status.sh", "read line; exec cat /proc/self/status");
    auto output = exchange(invocation(host, {}));

    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    ASSERT_TRUE(output) << text_of(output.error());
    // Reads the 16 hex digits after "Name:\t" in /proc/self/status as a mask in which bit n-1
    // stands for signal n.
    const auto field = [&](const std::string& name) {
        const auto at = output->stdout.find(name + ":\t");
        return std::stoull(output->stdout.substr(at + name.size() + 2, 16), nullptr, 16);
    };
    EXPECT_EQ(field("SigIgn") & (1ULL << (SIGPIPE - 1)), 0U);
    EXPECT_EQ(field("SigBlk"), 0U);
    // NSpgid equals Pid only when the host leads its own process group. 8 and 6 are the lengths of
    // the labels being skipped.
    const auto group_at = output->stdout.find("NSpgid:\t");
    const auto pid_at = output->stdout.find("\nPid:\t");
    EXPECT_EQ(std::stol(output->stdout.substr(group_at + 8)),
              std::stol(output->stdout.substr(pid_at + 6)))
        << "the host leads its own process group";
}

// Shared with the signal handler, so it is atomic. The test resets it before use.
std::atomic<int> interrupts{0};
void count_interrupt(int) {
    interrupts.fetch_add(1);
}

TEST_F(HostProcessTest, InterruptsNeverReachTheWorkers) {
    // A handler without SA_RESTART makes any blocking read it interrupts fail, as an
    // interpreter's Ctrl-C handler does. Every thread of the run other than the caller's is
    // sent SIGINT repeatedly; the workers keep it blocked, so their reads go on undisturbed.
    struct sigaction handler {};
    handler.sa_handler = count_interrupt;
    sigemptyset(&handler.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGINT, &handler, &previous), 0);
    interrupts = 0;

    const std::string host = script("slow.sh", "read line\nsleep 0.3\necho answer");
    const pid_t process = ::getpid();
    const pid_t main_thread = ::gettid();
    std::atomic<pid_t> caller{0};
    std::atomic<bool> done{false};
    std::expected<HostOutput, LifecycleError> output = HostOutput{};
    std::thread runner([&] {
        caller = ::gettid();
        output = exchange(invocation(host, {}));
        done = true;
    });
    // Waits until the runner has stored its id, so the signal loop below never targets the thread
    // that called exchange.
    while (caller.load() == 0) {
        std::this_thread::yield();
    }
    int sent = 0;
    // Every 5 ms until exchange returns, SIGINT goes to each other listed thread. A thread that
    // ended after the listing makes tgkill fail and is not counted.
    while (!done) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const pid_t thread = std::stoi(task.path().filename().string());
            if (thread != main_thread && thread != caller.load()) {
                sent += ::syscall(SYS_tgkill, process, thread, SIGINT) == 0 ? 1 : 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    runner.join();
    ::sigaction(SIGINT, &previous, nullptr);

    ASSERT_TRUE(output) << text_of(output.error());
    EXPECT_EQ(output->stdout, "answer\n");
    // sent > 0 shows that signals really went to other threads during the run; with none sent, a
    // zero interrupt count would prove nothing.
    EXPECT_GT(sent, 0);
    EXPECT_EQ(interrupts.load(), 0) << "a worker ran the interrupt handler";
}

TEST_F(HostProcessTest, CaptureLimitsAcceptExactlyTheLimit) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected_error;  // empty: success
    };
    // Output of exactly the limit succeeds and one byte more fails, for each stream on its own.
    // Endless output must still end in under a second, so the run stops at the limit instead of
    // draining the stream.
    const Case cases[] = {
        {"stdout at the limit", "read line; head -c 100 /dev/zero", ""},
        {"stdout one byte over", "read line; head -c 101 /dev/zero",
         "custom host stdout exceeded its 100-byte capture limit"},
        {"stderr at the limit", "read line; head -c 50 /dev/zero >&2", ""},
        {"stderr one byte over", "read line; head -c 51 /dev/zero >&2",
         "custom host stderr exceeded its 50-byte capture limit"},
        {"endless stdout", "exec yes", "custom host stdout exceeded its 100-byte capture limit"},
        {"endless stderr", "exec yes >&2", "custom host stderr exceeded its 50-byte capture limit"},
    };
    for (const Case& c : cases) {
        HostInvocation run = invocation(script("limit.sh", c.body), {});
        run.stdout_limit = 100;
        run.stderr_limit = 50;
        const auto start = Clock::now();
        auto output = exchange(run);
        EXPECT_LT(millis_since(start), 1000) << c.name;
        if (c.expected_error.empty()) {
            ASSERT_TRUE(output) << c.name << ": " << text_of(output.error());
        } else {
            ASSERT_FALSE(output) << c.name;
            EXPECT_EQ(text_of(output.error()), c.expected_error) << c.name;
        }
    }
}

TEST_F(HostProcessTest, TimeoutKillsTheWholeGroupPromptly) {
    // The script records its own pid, which is also its group id because the host leads its group.
    // It then waits on a 30-second background sleep.
    const std::string host = script("sleepy.sh", "echo $$ > " + path("pid") + "\nsleep 30 & wait");
    const auto start = Clock::now();
    auto output = exchange(invocation(host, {}, {}, HostDuration{0, 300'000'000}));
    const auto elapsed = millis_since(start);
    ASSERT_FALSE(output);
    EXPECT_EQ(text_of(output.error()), "custom host exceeded its 300ms execution timeout");
    // The run may end no earlier than the 300 ms timeout, and it has up to two more seconds for
    // killing and reaping.
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 300 + 2000);
    // group_is_gone checks the whole group, so the background sleep must have died with the shell.
    const pid_t group = written_pid("pid");
    ASSERT_NE(group, 0);
    EXPECT_TRUE(group_is_gone(group));
}

TEST_F(HostProcessTest, ZeroTimeoutEndsAtTheFirstPass) {
    // sleep never reads its request line. With a zero timeout the deadline is the start itself, so
    // the run reports a 0 ms timeout instead of waiting.
    auto output = exchange(invocation("sleep", {"30"}, {}, HostDuration{0, 0}));
    ASSERT_FALSE(output);
    EXPECT_EQ(text_of(output.error()), "custom host exceeded its 0ms execution timeout");
}

TEST_F(HostProcessTest, HugeTimeoutIsALongWaitNotAnInstantOne) {
    const std::string host = script("quick.sh", "read line");
    // 10^12 seconds still fits in an instant, so the host simply runs to completion. The uint64
    // maximum cannot be added to a start time and is refused as too large.
    auto output = exchange(invocation(host, {}, {}, HostDuration{1'000'000'000'000, 0}));
    ASSERT_TRUE(output) << text_of(output.error());

    output = exchange(
        invocation("true", {}, {}, HostDuration{std::numeric_limits<std::uint64_t>::max(), 0}));
    ASSERT_FALSE(output);
    EXPECT_EQ(text_of(output.error()), "custom host timeout is too large");
}

TEST_F(HostProcessTest, BackgroundProcessInTheGroupDiesWithIt) {
    // The background sleep inherits the output pipes and would hold them open for 30 s. Finishing
    // under a second shows the run stops waiting once the host exits and ends the rest of its
    // group.
    const std::string host =
        script("background.sh", "read line; sleep 30 & echo $$ > " + path("pid") + "\necho done");
    const auto start = Clock::now();
    auto output = exchange(invocation(host, {}));
    EXPECT_LT(millis_since(start), 1000);
    ASSERT_TRUE(output) << text_of(output.error());
    EXPECT_EQ(output->stdout, "done\n");
    EXPECT_TRUE(group_is_gone(written_pid("pid")));
}

// A caller that adopts orphans (PID 1 of a container, or a child subreaper) inherits whatever the
// host leaves behind; the run must reap those members of the group too, and nothing else.
TEST_F(HostProcessTest, UnderASubreaperTheLeftBehindMembersAreReaped) {
    struct Case {
        const char* name;
        std::string host;
        HostDuration timeout;
        bool succeeds;
    };
    const Case cases[] = {
        {"background children and a grandchild",
         script("background.sh",
                "read line\nsleep 30 & sleep 30 & sh -c 'sleep 30 & sleep 30' &\n"
                "echo done"),
         five_seconds, true},
        {"a subprocess running at the timeout", script("slow.sh", "sleep 30 & sleep 30"),
         HostDuration{0, 200'000'000}, false},
    };
    for (const Case& c : cases) {
        // Exit codes of the forked caller: 0 all well, 1 the run's outcome was wrong, 2 a member
        // of the group was left to it, 3 its own child was taken, 4 it could not be set up.
        const pid_t caller = ::fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            // As a subreaper, this caller becomes the parent of any orphaned descendant, so
            // members the host leaves behind end up as its children.
            if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
                ::_exit(4);
            }
            const pid_t own = ::fork();  // a child of the caller outside the host's group
            if (own < 0) {
                ::_exit(4);
            }
            if (own == 0) {
                ::_exit(0);
            }
            siginfo_t info{};
            // WNOWAIT waits for the caller's own child to exit but leaves it unreaped, so it stays
            // a zombie that only a wait may collect.
            if (::waitid(P_PID, static_cast<id_t>(own), &info, WEXITED | WNOWAIT) != 0) {
                ::_exit(4);
            }
            const auto output = exchange(invocation(c.host, {}, {}, c.timeout));
            if (output.has_value() != c.succeeds) {
                ::_exit(1);
            }
            int status = 0;
            // The caller's own child must still be there to reap, which shows the run collected
            // nothing outside the host's group. After reaping it, waitpid(-1) failing with ECHILD
            // shows no group member was left for the caller.
            if (::waitpid(own, &status, WNOHANG) != own) {
                ::_exit(3);
            }
            ::_exit(::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD ? 0 : 2);
        }
        int status = 0;
        // Only the forked caller's exit code is checked, because gtest assertions inside the fork
        // would not reach this process.
        ASSERT_EQ(::waitpid(caller, &status, 0), caller);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    }
}

TEST_F(HostProcessTest, DescendantOutsideTheGroupHoldingAPipeFailsTheCleanUp) {
    // The host waits until the descendant has left the group, or the group kill would take it.
    const std::string escaped_file = path("escaped");
    // setsid moves the sleep into a new session and group while it keeps the inherited output
    // pipes. The group kill therefore cannot end it, and the pipes never reach end of file.
    const std::string host = script(
        "escape.sh", "read line\nsetsid sh -c 'echo $$ > " + escaped_file + "; exec sleep 30' &\n" +
                         "while [ ! -s " + escaped_file + " ]; do sleep 0.01; done\necho ok");
    const auto start = Clock::now();
    auto output = exchange(invocation(host, {}));
    const auto elapsed = millis_since(start);
    const pid_t escaped = written_pid("escaped");
    ASSERT_NE(escaped, 0);
    ::kill(escaped, SIGKILL);  // the run leaves it to us; end it so nothing stray remains
    ASSERT_FALSE(output);
    EXPECT_EQ(text_of(output.error()),
              "custom host failed: custom host process group did not terminate within 2000ms");
    // The run gives up after its 2000 ms clean-up wait, so the elapsed time lies between two and
    // three seconds.
    EXPECT_GE(elapsed, 2000);
    EXPECT_LT(elapsed, 3000);
}

TEST_F(HostProcessTest, HostThatNeverReadsItsInput) {
    const std::string large(1 << 20, 'x');  // far more than a pipe buffer holds
    struct Case {
        const char* name;
        std::string program;
        HostDuration timeout;
        std::string expected_error;
        int status;
    };
    // Each host gets 1 MiB of input it never reads. After a clean exit the write fails with a
    // broken pipe, a failing exit still returns its status as a result, and a host that stays
    // alive hits the timeout.
    const Case cases[] = {
        {"clean exit", "true", five_seconds,
         "could not launch custom host: Broken pipe (os error 32)", 0},
        {"failed exit keeps its output", "false", five_seconds, "", 1 << 8},
        {"still running", "sleep", HostDuration{0, 200'000'000},
         "custom host exceeded its 200ms execution timeout", 0},
    };
    // The broken pipe must neither kill this process nor change how it handles SIGPIPE.
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
    ASSERT_EQ(before.sa_handler, SIG_DFL);
    for (const Case& c : cases) {
        std::vector<std::string> arguments;
        // sleep needs its 30-second argument, while true and false run without one.
        if (c.program == "sleep") {
            arguments.push_back("30");
        }
        auto output = exchange(invocation(c.program, arguments, large, c.timeout));
        if (c.expected_error.empty()) {
            ASSERT_TRUE(output) << c.name << ": " << text_of(output.error());
            EXPECT_EQ(output->status, c.status) << c.name;
        } else {
            ASSERT_FALSE(output) << c.name;
            EXPECT_EQ(text_of(output.error()), c.expected_error) << c.name;
        }
    }
    // The handler must still be the default after all three runs, so exchange met the broken pipe
    // without changing the process-wide disposition.
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
}

TEST_F(HostProcessTest, ProgramsThatCannotStart) {
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // A missing program, looked up by name or by path, reports the OS error. A NUL byte in the
    // program or in any argument is refused with its own message, since such a string cannot be
    // passed to exec as a C string.
    const Case cases[] = {
        {"missing program",
         "vesk-no-such-host",
         {},
         "could not launch custom host: No such file or directory (os error 2)"},
        {"missing path",
         "/nonexistent/host",
         {},
         "could not launch custom host: No such file or directory (os error 2)"},
        {"NUL in the program",
         std::string("true\0x", 6),
         {},
         "could not launch custom host: program or argument contains a NUL byte"},
        {"NUL in an argument",
         "true",
         {std::string("a\0b", 3)},
         "could not launch custom host: program or argument contains a NUL byte"},
    };
    for (const Case& c : cases) {
        auto output = exchange(invocation(c.program, c.arguments));
        ASSERT_FALSE(output) << c.name;
        EXPECT_EQ(text_of(output.error()), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tolvi_policy::lifecycle::_helpers
