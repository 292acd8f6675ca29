// The operating-system side of the custom-host run: pipe ends, spawning the host as the leader
// of its own process group, observing its exit without reaping it, killing the group, reaping,
// and starting worker threads that cannot be hit by asynchronous signals.
// Failures come back as display texts ("No such file or directory (os error 2)").
//   auto spawned = spawn_child("python3", {"host.py"});
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvi_policy::lifecycle::_helpers {

// An owned file descriptor, closed when dropped.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor() { close(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    void close();

  private:
    int fd_ = -1;
};

// The started host. `status` holds the leader's raw wait status once its exit has been seen;
// the leader stays unreaped until `reap_group`, so its process id (which is also the group id)
// cannot be handed to another process while the group may still be signalled.
struct ChildProcess {
    pid_t pid = -1;
    std::optional<int> status;
    bool reaped = false;
};

struct SpawnedChild {
    ChildProcess child;
    FileDescriptor stdin;   // the parent's writing end
    FileDescriptor stdout;  // the parent's reading end
    FileDescriptor stderr;  // the parent's reading end
};

// Starts `program` (looked up on the search path when it has no slash) with `arguments`, as
// the leader of a new process group, with three fresh pipes as its standard streams, the
// environment and working directory inherited, SIGPIPE at its default action and no signal
// blocked. The parent's pipe ends are close-on-exec so no other child inherits them.
[[nodiscard]] std::expected<SpawnedChild, std::string> spawn_child(
    std::string_view program, const std::vector<std::string>& arguments);

// Whether the leader has exited, without reaping it: its raw wait status, or nothing while it
// runs. A status once seen is remembered.
[[nodiscard]] std::expected<std::optional<int>, std::string> poll_child(ChildProcess& child);

// Sends SIGKILL to the child's whole process group; 0 or the errno of the failure.
[[nodiscard]] int kill_group(const ChildProcess& child);

// Reaps every member of the host's process group that is a child of this process: the leader,
// and the members it left behind when this process adopts orphans (as PID 1 of its namespace or
// as a child subreaper). Never waits for a child outside the group. With `block`, waits until
// none is left; without, takes only those that have exited. True once none is left and the
// leader was among those reaped (its raw wait status is then in `child.status`); false while
// some still run. A leader reaped by someone else fails with the text of ECHILD.
[[nodiscard]] std::expected<bool, std::string> reap_group(ChildProcess& child, bool block);

// Writes all of `bytes`; the display text of the first failure. A reader that has gone makes
// this fail with a broken pipe, never with a signal (the caller's thread keeps SIGPIPE blocked).
[[nodiscard]] std::expected<void, std::string> write_all(const FileDescriptor& fd,
                                                         std::string_view bytes);

// One read of at most `buffer.size()` bytes: the count (0 at end of stream) or the failure.
[[nodiscard]] std::expected<std::size_t, std::string> read_some(const FileDescriptor& fd,
                                                                std::span<char> buffer);

// Starts a detached thread running `body` with every asynchronous signal blocked, so a
// Ctrl-C aimed at the interpreter can neither interrupt its system calls nor run a handler on
// it, and a broken pipe is seen as an error instead of a signal.
[[nodiscard]] std::expected<void, std::string> start_detached(std::move_only_function<void()> body);

}  // namespace tolvi_policy::lifecycle::_helpers
