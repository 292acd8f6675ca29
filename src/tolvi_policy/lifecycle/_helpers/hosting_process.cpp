// Process spawning, observation, group kill, reaping and worker threads for the custom host.
#include "tolvi_policy/lifecycle/_helpers/hosting_process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "text/os_error.hpp"

extern char** environ;  // NOLINT: the inherited environment, as exec expects it

namespace tolvi_policy::lifecycle::_helpers {
namespace {

std::string last_os_error() {
    return vesk::text::os_error_text(errno);
}

// Moves a new close-on-exec descriptor above the three standard ones, so that placing a pipe
// end onto 0, 1 or 2 in the child is always a real copy (a copy onto itself would keep the
// close-on-exec flag and the child would start without that stream).
std::expected<FileDescriptor, std::string> above_standard_streams(int fd) {
    FileDescriptor owned(fd);
    if (fd > STDERR_FILENO) {
        return owned;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) {
        return std::unexpected(last_os_error());
    }
    return FileDescriptor(moved);
}

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

std::expected<Pipe, std::string> make_pipe() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(last_os_error());
    }
    auto read = above_standard_streams(ends[0]);
    auto write = above_standard_streams(ends[1]);
    if (!read) {
        return std::unexpected(read.error());
    }
    if (!write) {
        return std::unexpected(write.error());
    }
    return Pipe{std::move(*read), std::move(*write)};
}

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Owners of the spawn attribute objects, destroyed on every path.
struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    bool ready = false;
    ~SpawnActions() {
        if (ready) {
            ::posix_spawn_file_actions_destroy(&actions);
        }
    }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes{};
    bool ready = false;
    ~SpawnAttributes() {
        if (ready) {
            ::posix_spawnattr_destroy(&attributes);
        }
    }
};

// The child side of the spawn: its own process group, SIGPIPE back at its default action (an
// interpreter ignores it, and an ignored disposition survives exec), and an empty signal mask
// (the spawning thread's mask would otherwise be inherited).
int prepare_attributes(SpawnAttributes& owner) {
    if (int rc = ::posix_spawnattr_init(&owner.attributes); rc != 0) {
        return rc;
    }
    owner.ready = true;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t empty;
    sigemptyset(&empty);
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (int rc = ::posix_spawnattr_setflags(&owner.attributes, flags); rc != 0) {
        return rc;
    }
    if (int rc = ::posix_spawnattr_setpgroup(&owner.attributes, 0); rc != 0) {
        return rc;
    }
    if (int rc = ::posix_spawnattr_setsigdefault(&owner.attributes, &defaults); rc != 0) {
        return rc;
    }
    return ::posix_spawnattr_setsigmask(&owner.attributes, &empty);
}

int prepare_actions(SpawnActions& owner, const Pipe& in, const Pipe& out, const Pipe& err) {
    if (int rc = ::posix_spawn_file_actions_init(&owner.actions); rc != 0) {
        return rc;
    }
    owner.ready = true;
    if (int rc = ::posix_spawn_file_actions_adddup2(&owner.actions, in.read.get(), STDIN_FILENO);
        rc != 0) {
        return rc;
    }
    if (int rc = ::posix_spawn_file_actions_adddup2(&owner.actions, out.write.get(), STDOUT_FILENO);
        rc != 0) {
        return rc;
    }
    return ::posix_spawn_file_actions_adddup2(&owner.actions, err.write.get(), STDERR_FILENO);
}

// The raw wait status that waitpid would report for an exit seen through waitid.
int raw_wait_status(const siginfo_t& info) {
    switch (info.si_code) {
        case CLD_EXITED:
            return (info.si_status & 0xff) << 8;
        case CLD_DUMPED:
            return (info.si_status & 0x7f) | 0x80;
        default:  // CLD_KILLED
            return info.si_status & 0x7f;
    }
}

void* run_thread_body(void* raw) {
    std::unique_ptr<std::move_only_function<void()>> body(
        static_cast<std::move_only_function<void()>*>(raw));
    (*body)();
    return nullptr;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileDescriptor::close() {
    if (fd_ >= 0) {
        // The descriptor is released even when close reports an error, so it is never retried.
        ::close(fd_);
        fd_ = -1;
    }
}

std::expected<SpawnedChild, std::string> spawn_child(std::string_view program,
                                                     const std::vector<std::string>& arguments) {
    // A NUL byte would silently cut the text short at the exec boundary.
    if (holds_nul(program) || std::ranges::any_of(arguments, holds_nul)) {
        return std::unexpected(std::string("program or argument contains a NUL byte"));
    }
    auto in = make_pipe();
    if (!in) {
        return std::unexpected(in.error());
    }
    auto out = make_pipe();
    if (!out) {
        return std::unexpected(out.error());
    }
    auto err = make_pipe();
    if (!err) {
        return std::unexpected(err.error());
    }
    SpawnAttributes attributes;
    if (int rc = prepare_attributes(attributes); rc != 0) {
        return std::unexpected(vesk::text::os_error_text(rc));
    }
    SpawnActions actions;
    if (int rc = prepare_actions(actions, *in, *out, *err); rc != 0) {
        return std::unexpected(vesk::text::os_error_text(rc));
    }

    std::string program_text(program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(program_text.data());
    std::vector<std::string> argument_texts(arguments);
    for (std::string& argument : argument_texts) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp reports a program that cannot be executed as its own result, before any
    // thread of ours is started.
    const int rc = ::posix_spawnp(&pid, program_text.c_str(), &actions.actions,
                                  &attributes.attributes, argv.data(), environ);
    if (rc != 0) {
        return std::unexpected(vesk::text::os_error_text(rc));
    }
    SpawnedChild spawned;
    spawned.child.pid = pid;
    spawned.stdin = std::move(in->write);
    spawned.stdout = std::move(out->read);
    spawned.stderr = std::move(err->read);
    return spawned;  // the child's ends close here, so only the child holds them
}

std::expected<std::optional<int>, std::string> poll_child(ChildProcess& child) {
    if (child.status) {
        return child.status;
    }
    while (true) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) !=
            0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error());
        }
        if (info.si_pid == 0) {
            return std::optional<int>{};
        }
        child.status = raw_wait_status(info);
        return child.status;
    }
}

int kill_group(const ChildProcess& child) {
    return ::kill(-child.pid, SIGKILL) == 0 ? 0 : errno;
}

std::expected<bool, std::string> reap_group(ChildProcess& child, bool block) {
    // The group id cannot pass to another process while any member, the leader included, is
    // still alive or unreaped, so every wait below is for this group only.
    while (true) {
        int status = 0;
        const pid_t reaped = ::waitpid(-child.pid, &status, block ? 0 : WNOHANG);
        if (reaped > 0) {
            // A member's children were handed on before it could be reaped, so when none is
            // left every member that this process adopted has been taken.
            if (reaped == child.pid) {
                child.status = status;
                child.reaped = true;
            }
            continue;
        }
        if (reaped == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != ECHILD) {
            return std::unexpected(last_os_error());
        }
        if (!child.reaped) {
            return std::unexpected(vesk::text::os_error_text(ECHILD));
        }
        return true;
    }
}

std::expected<void, std::string> write_all(const FileDescriptor& fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(last_os_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<std::size_t, std::string> read_some(const FileDescriptor& fd,
                                                  std::span<char> buffer) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
        return std::unexpected(last_os_error());
    }
    return static_cast<std::size_t>(count);
}

std::expected<void, std::string> start_detached(std::move_only_function<void()> body) {
    // Only the signals a fault raises on the thread itself stay deliverable.
    sigset_t blocked;
    sigfillset(&blocked);
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
        sigdelset(&blocked, synchronous);
    }
    pthread_attr_t attributes;
    if (int rc = ::pthread_attr_init(&attributes); rc != 0) {
        return std::unexpected(vesk::text::os_error_text(rc));
    }
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // A new thread takes the creating thread's mask, so it starts with the signals blocked
    // instead of blocking them after it is already running.
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &blocked, &previous);
    auto owned = std::make_unique<std::move_only_function<void()>>(std::move(body));
    pthread_t thread{};
    const int rc = ::pthread_create(&thread, &attributes, run_thread_body, owned.get());
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (rc != 0) {
        return std::unexpected(vesk::text::os_error_text(rc));
    }
    owned.release();  // the thread owns its body now
    return {};
}

}  // namespace tolvi_policy::lifecycle::_helpers
