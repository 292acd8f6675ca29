// Why a file-system call failed: the system's error number, so that callers can tell a missing
// file from one that could not be read, and the text users see.
//
//   if (!read && read.error().missing()) { ... } else if (!read) return read.error().text();
#pragma once

#include <cerrno>
#include <string>

namespace vesk::files {

struct FileError {
    // The system's error number (errno); 0 when the path held a NUL byte, which never reaches
    // the system because it would cut the path short.
    int number = 0;

    [[nodiscard]] bool nul_in_path() const { return number == 0; }
    [[nodiscard]] bool missing() const { return number == ENOENT; }

    // "No such file or directory (os error 2)", or "file name contained an unexpected NUL byte".
    [[nodiscard]] std::string text() const;

    bool operator==(const FileError&) const = default;
};

// The failure of a call whose path held a NUL byte.
inline constexpr FileError path_with_nul{0};

}  // namespace vesk::files
