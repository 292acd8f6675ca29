// The custom-host run: spawn, workers, poll loop, clean-up and collection of the outcomes.
#include "tolvi_policy/lifecycle/_helpers/hosting.hpp"

#include <cerrno>
#include <utility>
#include <vector>

#include "text/fill.hpp"
#include "text/os_error.hpp"
#include "tolvi_policy/lifecycle/_helpers/hosting_errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

// Reported when a channel disconnects before any value arrives, that is, when every sender for a
// worker's outcome has been destroyed without sending.
constexpr std::string_view worker_stopped = "custom host I/O worker stopped without a result";
constexpr std::string_view reap_failed = "could not reap custom host process group: {}";

// The milliseconds in this message come from cleanup_window_millis, which has to stay equal to
// cleanup_window ({2, 0}, so 2000 ms) for the text to match the window terminate_and_cleanup
// actually uses.
LifecycleError cleanup_timeout_error() {
    return host_failed(vesk::text::fill("custom host process group did not terminate within {}ms",
                                        cleanup_window_millis));
}

LifecycleError thread_start_error(const std::string& detail) {
    return host_failed(vesk::text::fill("could not start custom host worker thread: {}", detail));
}

// Waits for one value until the run deadline: the value, or the time-out with the configured
// milliseconds, or the error of a worker that ended without sending.
template <typename T>
std::expected<T, LifecycleError> receive_value(Receiver<T> receiver, Instant deadline,
                                               HostDuration timeout) {
    // receive_until still returns a value that is already waiting after the deadline has passed,
    // so an outcome sent in time is never lost to a late check.
    Received<T> received = receiver.receive_until(deadline);
    switch (received.status) {
        case ReceiveStatus::Value:
            return std::move(*received.value);
        case ReceiveStatus::Disconnected:
            return std::unexpected(host_failed(std::string(worker_stopped)));
        // Empty and TimedOut both lead to the time-out error, which reports the configured timeout
        // and not the time left: a timeout of {5, 0} reads as 5000 ms.
        case ReceiveStatus::Empty:
        case ReceiveStatus::TimedOut:
            break;
    }
    return std::unexpected(host_timeout(duration_millis(timeout)));
}

void write_stdin(FileDescriptor pipe, std::string bytes, Sender<WriteOutcome> result,
                 FinishedFlag finished) {
    // The newline is written only after every request byte went out, and the error kept is the
    // first write's.
    WriteOutcome outcome = write_all(pipe, bytes);
    if (outcome) {
        outcome = write_all(pipe, "\n");
    }
    // The order matters: closing first lets the child finish reading, and the flag is set only
    // after the send, so a run that sees all flags set finds this outcome already queued; the
    // release store pairs with the acquire loads in all_finished.
    pipe.close();  // the child sees end of input
    result.send(std::move(outcome));
    finished->store(true, std::memory_order_release);
}

// The reaper's own channel: the leader's status or the failure of the wait.
using ReapOutcome = std::expected<int, std::string>;

// Reaps on the caller's thread when no reaper thread could be started: the group has been
// sent SIGKILL, so its members are gone or about to be.
std::expected<void, LifecycleError> reap_inline(ChildProcess& child, Instant deadline) {
    // Tries reap_group every poll_interval (10 ms) until it reports no member left or fails, or
    // the cleanup deadline passes; the deadline is checked after each attempt, so at least one
    // reap is tried even when the deadline is already past.
    while (true) {
        auto none_left = reap_group(child, false);
        if (!none_left) {
            return std::unexpected(host_failed(vesk::text::fill(reap_failed, none_left.error())));
        }
        if (*none_left) {
            return {};
        }
        if (monotonic_now() >= deadline) {
            return std::unexpected(cleanup_timeout_error());
        }
        sleep_for(poll_interval);
    }
}

bool all_finished(const HostWorkers& workers) {
    return workers.stdin_finished->load(std::memory_order_acquire) &&
           workers.stdout_finished->load(std::memory_order_acquire) &&
           workers.stderr_finished->load(std::memory_order_acquire);
}

// Ends a run whose workers could not all be started: the started ones finish once the group
// is dead, the others count as finished.
LifecycleError abandon_start(ChildProcess child, HostWorkers workers,
                             const std::vector<FinishedFlag>& never_started,
                             const std::string& detail) {
    // The flags of workers that never started are set here because terminate_and_cleanup waits for
    // all three flags, and would otherwise wait out the whole cleanup window and fail.
    for (const FinishedFlag& flag : never_started) {
        flag->store(true, std::memory_order_release);
    }
    auto cleaned = terminate_and_cleanup(std::move(child), std::move(workers));
    // A failed cleanup is reported instead of the thread-start error.
    if (!cleaned) {
        return std::move(cleaned.error());
    }
    return thread_start_error(detail);
}

// Watches the running leader until it exits, a reader hits its capture limit, or the deadline
// passes; then kills and reaps the group and, after an exit, collects what the workers sent.
std::expected<HostOutput, LifecycleError> poll_until_exit(HostChannels channels, ChildProcess child,
                                                          HostWorkers workers, Instant deadline,
                                                          HostDuration timeout) {
    std::optional<LifecycleError> failure;
    std::optional<int> status;
    while (true) {
        // Capture-limit errors are checked before the child's status in each round, so a reader
        // that overflowed wins over an exit seen in the same round.
        Received<LifecycleError> limit_error = channels.errors.try_receive();
        if (limit_error.status == ReceiveStatus::Value) {
            failure = std::move(*limit_error.value);
            break;
        }
        auto exited = poll_child(child);
        // A failure to query the child becomes a launch error and still leads to killing and
        // reaping the group below.
        if (!exited) {
            failure = launch_error(std::move(exited.error()));
            break;
        }
        if (*exited) {
            status = **exited;
            break;
        }
        // The deadline is tested only after the exit check, so a child found exited at the
        // deadline still counts as exited.
        if (monotonic_now() >= deadline) {
            failure = host_timeout(duration_millis(timeout));
            break;
        }
        sleep_for(poll_interval);
    }

    if (failure) {
        // The workers' outcomes are no longer wanted; dropping the receivers lets them discard.
        { HostChannels dropped = std::move(channels); }
        // A cleanup error, when there is one, replaces the failure that ended the loop.
        auto cleaned = terminate_and_cleanup(std::move(child), std::move(workers));
        if (!cleaned) {
            return std::unexpected(std::move(cleaned.error()));
        }
        return std::unexpected(std::move(*failure));
    }

    // Cleanup runs before collection because it returns only once every worker flag is set, so
    // each outcome is already queued and collect_streams takes it even if the run deadline has
    // since passed.
    auto cleaned = terminate_and_cleanup(std::move(child), std::move(workers));
    if (!cleaned) {
        return std::unexpected(std::move(cleaned.error()));
    }
    auto collected = collect_streams(std::move(channels), deadline, timeout);
    if (!collected) {
        return std::unexpected(std::move(collected.error()));
    }
    // After a failed exit the write error says nothing new (the host usually stopped reading
    // because it failed); after a clean exit it means the host never took its whole request.
    if (*status == 0 && !collected->stdin) {
        // The write error stays a plain value in CollectedStreams and becomes a launch error only
        // here.
        return std::unexpected(launch_error(std::move(collected->stdin.error())));
    }
    return HostOutput{std::move(collected->stdout), std::move(collected->stderr), *status};
}

}  // namespace

LifecycleError launch_error(std::string io_error) {
    return host_launch_failed(std::move(io_error));
}

StreamOutcome read_bounded(const FileDescriptor& pipe, HostOutputStream stream,
                           std::uint64_t limit) {
    std::string collected;
    // Reads into one reused buffer of read_chunk (8192) bytes until a read returns zero bytes, the
    // end of the stream.
    std::vector<char> area(read_chunk);
    while (true) {
        auto count = read_some(pipe, area);
        if (!count) {
            return std::unexpected(launch_error(count.error()));
        }
        if (*count == 0) {
            return collected;
        }
        // The room left under the limit, saturating at zero. With limit 10 and 6 bytes kept, a
        // 4-byte read fits exactly and is kept, but a 5-byte read fails, so the error comes at the
        // read that would pass the limit and the kept bytes go with it.
        const std::uint64_t room = limit > collected.size() ? limit - collected.size() : 0;
        if (*count > room) {
            return std::unexpected(host_capture_limit(stream, limit));
        }
        collected.append(area.data(), *count);
    }
}

void read_pipe(FileDescriptor pipe, HostOutputStream stream, std::uint64_t limit,
               Sender<StreamOutcome> result, Sender<LifecycleError> errors, FinishedFlag finished) {
    StreamOutcome outcome = read_bounded(pipe, stream, limit);
    // A capture-limit error is also sent on the shared errors channel so the poll loop can stop a
    // child that is still running; other read errors reach only the result channel and are seen
    // when the streams are collected.
    if (!outcome && is_capture_limit(outcome.error())) {
        errors.send(outcome.error());
    }
    // Closing, then sending, then setting the flag keeps the same order as write_stdin, which
    // all_finished relies on.
    pipe.close();
    result.send(std::move(outcome));
    finished->store(true, std::memory_order_release);
}

std::expected<std::string, LifecycleError> receive_before(Receiver<StreamOutcome> receiver,
                                                          Instant deadline, HostDuration timeout) {
    auto received = receive_value(std::move(receiver), deadline, timeout);
    if (!received) {
        return std::unexpected(std::move(received.error()));
    }
    return std::move(*received);  // a reader's own error passes through unchanged
}

std::expected<CollectedStreams, LifecycleError> collect_streams(HostChannels channels,
                                                                Instant deadline,
                                                                HostDuration timeout) {
    // The streams are received in the order stdout, stderr, stdin, all against the same run
    // deadline, and the first failure is returned without looking at the rest.
    auto stdout = receive_before(std::move(channels.stdout_result), deadline, timeout);
    if (!stdout) {
        return std::unexpected(std::move(stdout.error()));
    }
    auto stderr = receive_before(std::move(channels.stderr_result), deadline, timeout);
    if (!stderr) {
        return std::unexpected(std::move(stderr.error()));
    }
    // A failed write arrives as a value and not as an error, so the caller can judge it against
    // the exit status.
    auto written = receive_value(std::move(channels.stdin_result), deadline, timeout);
    if (!written) {
        return std::unexpected(std::move(written.error()));
    }
    return CollectedStreams{std::move(*stdout), std::move(*stderr), std::move(*written)};
}

std::expected<void, LifecycleError> terminate_and_cleanup(ChildProcess child, HostWorkers workers) {
    // The cleanup deadline is its own 2-second window from now and does not depend on the run
    // deadline, so a run that timed out still gets the full window to kill and reap.
    const auto deadline = add_duration(monotonic_now(), cleanup_window);
    if (!deadline) {
        return std::unexpected(host_failed("could not establish custom host cleanup deadline"));
    }
    // The leader is still unreaped here, so its process id, which names the group, cannot
    // have passed to an unrelated process.
    if (const int kill_error = kill_group(child); kill_error != 0) {
        bool tolerated = false;
        // ESRCH or EINVAL is tolerated only when poll_child confirms that the leader has exited.
        // Any other kill error fails the cleanup, and so do these two when the leader is still
        // running or cannot be queried.
        if (kill_error == ESRCH || kill_error == EINVAL) {
            auto exited = poll_child(child);
            tolerated = exited.has_value() && exited->has_value();
        }
        if (!tolerated) {
            return std::unexpected(
                host_failed(vesk::text::fill("could not terminate custom host process group: {}",
                                             vesk::text::os_error_text(kill_error))));
        }
    }

    auto [reap_sender, reap_receiver] = make_channel<ReapOutcome>();
    // The pid is kept for the inline reap that is used when no reaper thread starts.
    const pid_t pid = child.pid;
    const bool reaper_started =
        start_detached([child, sender = std::move(reap_sender)]() mutable {
            // The reaper sends either the leader's status once the group is gone or the text of
            // the failure. Its thread is detached and may outlive this call, which the
            // reference-counted channel state permits.
            auto none_left = reap_group(child, true);
            sender.send(none_left ? ReapOutcome(*child.status)
                                  : ReapOutcome(std::unexpected(std::move(none_left.error()))));
        }).has_value();

    // Waits in poll_interval steps until every worker has set its flag; a worker still blocked
    // when the cleanup deadline passes makes the cleanup fail with the time-out error.
    while (!all_finished(workers)) {
        if (monotonic_now() >= *deadline) {
            return std::unexpected(cleanup_timeout_error());
        }
        sleep_for(poll_interval);
    }

    // Without a reaper thread the group is reaped on this thread, within what is left of the same
    // cleanup deadline.
    if (!reaper_started) {
        ChildProcess unreaped{pid, child.status, false};
        return reap_inline(unreaped, *deadline);
    }
    Received<ReapOutcome> reaped = reap_receiver.receive_until(*deadline);
    // Anything but a value is reported as the cleanup time-out, and that includes a reaper that
    // ended without sending.
    if (reaped.status != ReceiveStatus::Value) {
        return std::unexpected(cleanup_timeout_error());
    }
    if (!*reaped.value) {
        return std::unexpected(host_failed(vesk::text::fill(reap_failed, reaped.value->error())));
    }
    return {};
}

std::expected<HostOutput, LifecycleError> exchange(const HostInvocation& invocation) {
    // The deadline is fixed before the spawn, so the time the spawn takes counts against it.
    const auto deadline = add_duration(monotonic_now(), invocation.timeout);
    if (!deadline) {
        return std::unexpected(invalid_input("custom host timeout is too large"));
    }
    auto spawned = spawn_child(invocation.program, invocation.arguments);
    // A spawn failure is reported as a launch error before any worker has started.
    if (!spawned) {
        return std::unexpected(launch_error(std::move(spawned.error())));
    }
    ChildProcess child = spawned->child;
    HostWorkers workers;

    auto [stdin_sender, stdin_receiver] = make_channel<WriteOutcome>();
    // The writer starts first. If it cannot start, all three flags are passed as never started, so
    // the cleanup waits for no worker.
    auto started = start_detached([pipe = std::move(spawned->stdin), bytes = invocation.stdin,
                                   sender = std::move(stdin_sender),
                                   finished = workers.stdin_finished]() mutable {
        write_stdin(std::move(pipe), std::move(bytes), std::move(sender), std::move(finished));
    });
    if (!started) {
        return std::unexpected(abandon_start(
            child, workers,
            {workers.stdin_finished, workers.stdout_finished, workers.stderr_finished},
            started.error()));
    }

    // One errors channel serves both readers: the stdout reader gets a copy of its sender and the
    // stderr reader takes the original, so the channel disconnects only after both readers end.
    auto [error_sender, error_receiver] = make_channel<LifecycleError>();
    auto [stdout_sender, stdout_receiver] = make_channel<StreamOutcome>();
    started = start_detached([pipe = std::move(spawned->stdout), limit = invocation.stdout_limit,
                              sender = std::move(stdout_sender), errors = error_sender,
                              finished = workers.stdout_finished]() mutable {
        read_pipe(std::move(pipe), HostOutputStream::Stdout, limit, std::move(sender),
                  std::move(errors), std::move(finished));
    });
    // The writer is already running here, so only the two reader flags count as never started; at
    // the third start only the stderr flag does.
    if (!started) {
        return std::unexpected(abandon_start(
            child, workers, {workers.stdout_finished, workers.stderr_finished}, started.error()));
    }

    auto [stderr_sender, stderr_receiver] = make_channel<StreamOutcome>();
    started = start_detached([pipe = std::move(spawned->stderr), limit = invocation.stderr_limit,
                              sender = std::move(stderr_sender), errors = std::move(error_sender),
                              finished = workers.stderr_finished]() mutable {
        read_pipe(std::move(pipe), HostOutputStream::Stderr, limit, std::move(sender),
                  std::move(errors), std::move(finished));
    });
    if (!started) {
        return std::unexpected(
            abandon_start(child, workers, {workers.stderr_finished}, started.error()));
    }

    HostChannels channels{std::move(stdin_receiver), std::move(stdout_receiver),
                          std::move(stderr_receiver), std::move(error_receiver)};
    // The flags are shared pointers, so the copies passed on here see the stores the worker
    // threads make.
    return poll_until_exit(std::move(channels), child, workers, *deadline, invocation.timeout);
}

}  // namespace tolvi_policy::lifecycle::_helpers
