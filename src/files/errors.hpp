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
    // the system because it would cut the path short; below 0 for what a checked read finds
    // wrong with a file the system opened and read without complaint (the two values below).
    int number = 0;

    [[nodiscard]] bool nul_in_path() const { return number == 0; }
    [[nodiscard]] bool missing() const { return number == ENOENT; }
    // Whether `number` is the system's error number.
    [[nodiscard]] bool from_system() const { return number > 0; }

    // "No such file or directory (os error 2)", "file name contained an unexpected NUL byte",
    // "not a regular file" or "the file changed while it was read".
    [[nodiscard]] std::string text() const;

    bool operator==(const FileError&) const = default;
};

// The failure of a call whose path held a NUL byte.
inline constexpr FileError path_with_nul{0};

// A checked read found a device, a FIFO, a socket or the like where a file was to be read.
inline constexpr FileError not_regular_file{-1};

// A checked read found the file ending short of the size it had when the read began, or going
// on past it.
inline constexpr FileError changed_while_read{-2};

}  // namespace vesk::files
