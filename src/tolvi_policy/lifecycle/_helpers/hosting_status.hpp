// How a finished custom host is described to the user: its raw wait status as text
// ("exit status: 3", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)").
//   fill("process exited with {}", exit_status_text(status))
#pragma once

#include <string>
#include <string_view>

namespace tolvi_policy::lifecycle::_helpers {

// The conventional name of a signal ("SIGKILL"), or an empty text for one without a name.
[[nodiscard]] std::string_view signal_name(int signal);

[[nodiscard]] std::string exit_status_text(int status);

}  // namespace tolvi_policy::lifecycle::_helpers
