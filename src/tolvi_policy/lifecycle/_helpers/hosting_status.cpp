// Exit-status texts and the signal-name table.
#include "tolvi_policy/lifecycle/_helpers/hosting_status.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <string>

#include "text/fill.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

// Pairs a signal number with the name shown after it in exit texts.
struct SignalName {
    int number;
    std::string_view name;
};

// Keyed by the platform's own constants, so the names stay right where numbers differ.
constexpr std::array signal_names{
    SignalName{SIGHUP, "SIGHUP"},   SignalName{SIGINT, "SIGINT"},
    SignalName{SIGQUIT, "SIGQUIT"}, SignalName{SIGILL, "SIGILL"},
    SignalName{SIGTRAP, "SIGTRAP"}, SignalName{SIGABRT, "SIGABRT"},
    SignalName{SIGBUS, "SIGBUS"},   SignalName{SIGFPE, "SIGFPE"},
    SignalName{SIGKILL, "SIGKILL"}, SignalName{SIGUSR1, "SIGUSR1"},
    SignalName{SIGSEGV, "SIGSEGV"}, SignalName{SIGUSR2, "SIGUSR2"},
    SignalName{SIGPIPE, "SIGPIPE"}, SignalName{SIGALRM, "SIGALRM"},
    SignalName{SIGTERM, "SIGTERM"}, SignalName{SIGSTKFLT, "SIGSTKFLT"},
    SignalName{SIGCHLD, "SIGCHLD"}, SignalName{SIGCONT, "SIGCONT"},
    SignalName{SIGSTOP, "SIGSTOP"}, SignalName{SIGTSTP, "SIGTSTP"},
    SignalName{SIGTTIN, "SIGTTIN"}, SignalName{SIGTTOU, "SIGTTOU"},
    SignalName{SIGURG, "SIGURG"},   SignalName{SIGXCPU, "SIGXCPU"},
    SignalName{SIGXFSZ, "SIGXFSZ"}, SignalName{SIGVTALRM, "SIGVTALRM"},
    SignalName{SIGPROF, "SIGPROF"}, SignalName{SIGWINCH, "SIGWINCH"},
    SignalName{SIGIO, "SIGIO"},     SignalName{SIGPWR, "SIGPWR"},
    SignalName{SIGSYS, "SIGSYS"},
};

}  // namespace

// A linear search where the first match wins. A number missing from the table, such as a real-time
// signal, gives an empty view.
std::string_view signal_name(int signal) {
    for (const SignalName& entry : signal_names) {
        if (entry.number == signal) {
            return entry.name;
        }
    }
    return {};
}

// The raw wait status is decoded with the standard macros. Raw 9 gives "signal: 9 (SIGKILL)", and
// raw 134 (6 with the core bit 0x80) gives "signal: 6 (SIGABRT) (core dumped)".
std::string exit_status_text(int status) {
    if (WIFEXITED(status)) {
        return vesk::text::fill("exit status: {}", WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const std::string_view name = signal_name(signal);
        // An empty name drops the parenthesised part, so an unnamed signal 40 reads "signal: 40".
        const std::string named = name.empty() ? std::string() : vesk::text::fill(" ({})", name);
        return vesk::text::fill(WCOREDUMP(status) ? "signal: {}{} (core dumped)" : "signal: {}{}",
                                signal, named);
    }
    // The run waits only for an exit, so a stopped or continued status cannot reach here.
    return vesk::text::fill("wait status: {}", status);
}

}  // namespace tolvi_policy::lifecycle::_helpers
