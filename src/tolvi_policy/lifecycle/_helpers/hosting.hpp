// One run of the custom host as a child process: spawn it as the leader of its own process
// group, feed its standard input and drain its standard output and error on worker threads,
// bound the run by a deadline and each output stream by a capture limit, and always kill and
// reap the whole group within a bounded window before returning.
//   auto output = exchange(HostInvocation{1 << 24, 1 << 20, "python3", {"host.py"}, bytes, {5,
//   0}});
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "tolvi_policy/lifecycle/_helpers/hosting_channel.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_clock.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_process.hpp"
#include "tolvi_policy/lifecycle/custom_host_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

inline constexpr std::chrono::nanoseconds poll_interval = std::chrono::milliseconds{10};
inline constexpr std::size_t read_chunk = 8192;
inline constexpr HostDuration cleanup_window{2, 0};
inline constexpr std::uint64_t cleanup_window_millis = 2000;

using WriteOutcome = std::expected<void, std::string>;
using StreamOutcome = std::expected<std::string, LifecycleError>;

// The receiving ends of one run's channels. The senders live only in the workers, so a
// channel whose worker ended without sending reports itself disconnected.
struct HostChannels {
    Receiver<WriteOutcome> stdin_result;
    Receiver<StreamOutcome> stdout_result;
    Receiver<StreamOutcome> stderr_result;
    // Capture-limit errors, raised while the child may still be running.
    Receiver<LifecycleError> errors;
};

using FinishedFlag = std::shared_ptr<std::atomic<bool>>;

// Each flag is set once by its worker, after it has sent its outcome: a run that sees all
// three set finds every outcome already waiting in its channel.
struct HostWorkers {
    FinishedFlag stdin_finished = std::make_shared<std::atomic<bool>>(false);
    FinishedFlag stdout_finished = std::make_shared<std::atomic<bool>>(false);
    FinishedFlag stderr_finished = std::make_shared<std::atomic<bool>>(false);
};

struct CollectedStreams {
    std::string stdout;
    std::string stderr;
    WriteOutcome stdin;
};

[[nodiscard]] std::expected<HostOutput, LifecycleError> exchange(const HostInvocation& invocation);

// Every byte up to end of stream, or a capture-limit error at the read that would pass
// `limit`, or the launch error of a failed read.
[[nodiscard]] StreamOutcome read_bounded(const FileDescriptor& pipe, HostOutputStream stream,
                                         std::uint64_t limit);

// The body of a reader thread.
void read_pipe(FileDescriptor pipe, HostOutputStream stream, std::uint64_t limit,
               Sender<StreamOutcome> result, Sender<LifecycleError> errors, FinishedFlag finished);

[[nodiscard]] std::expected<std::string, LifecycleError> receive_before(
    Receiver<StreamOutcome> receiver, Instant deadline, HostDuration timeout);

[[nodiscard]] std::expected<CollectedStreams, LifecycleError> collect_streams(HostChannels channels,
                                                                              Instant deadline,
                                                                              HostDuration timeout);

[[nodiscard]] std::expected<void, LifecycleError> terminate_and_cleanup(ChildProcess child,
                                                                        HostWorkers workers);

[[nodiscard]] LifecycleError launch_error(std::string io_error);

}  // namespace tolvi_policy::lifecycle::_helpers
