// The operating system's description of an error number, as shown inside messages.
//
//   fill("could not load vesk config from {}: {}", path, os_error_text(errno))
#pragma once

#include <string>

namespace vesk::text {

// The untranslated ("C" locale) description followed by " (os error N)", for example
// "No such file or directory (os error 2)". Safe to call from any thread.
[[nodiscard]] std::string os_error_text(int errnum);

}  // namespace vesk::text
