#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/_helpers/system.hpp"
#include "files/main.hpp"

namespace vesk::files {

namespace {

std::expected<void, FileError> make_directory(const std::string& path) {
    if (_helpers::retry_interrupted([&] { return ::mkdir(path.c_str(), 0777); }) == 0) {
        return {};
    }
    const int number = errno;
    // Something already there (or a parent the caller may not write to) is fine as long as it
    // is a directory.
    if (const auto found = status(path); found && found->kind == FileKind::Directory) {
        return {};
    }
    return std::unexpected(FileError{number});
}

}  // namespace

std::expected<void, FileError> create_directories(const std::string& path) {
    if (_helpers::holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    // Each parent from the top down ("a//b/c/" makes "a", then "a//b"), then the directory
    // itself. A parent that cannot be made shows in the last step's own error (ENOTDIR below a
    // file, ENOENT below a missing one).
    for (std::size_t end = 1; end < path.size(); ++end) {
        if (path[end] == '/' && path[end - 1] != '/') {
            static_cast<void>(make_directory(path.substr(0, end)));
        }
    }
    return make_directory(path);
}

std::expected<void, FileError> _helpers::rename_at(int directory, const std::string& from,
                                                   const std::string& to) {
    if (holds_nul(from) || holds_nul(to)) {
        return std::unexpected(path_with_nul);
    }
    if (retry_interrupted(
            [&] { return ::renameat(directory, from.c_str(), directory, to.c_str()); }) != 0) {
        return std::unexpected(FileError{errno});
    }
    return {};
}

std::expected<void, FileError> _helpers::unlink_at(int directory, const std::string& path) {
    if (holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    if (retry_interrupted([&] { return ::unlinkat(directory, path.c_str(), 0); }) != 0) {
        return std::unexpected(FileError{errno});
    }
    return {};
}

std::expected<void, FileError> _helpers::write_file_at(int directory, const std::string& path,
                                                       std::string_view bytes) {
    if (holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    const int descriptor = retry_interrupted([&] {
        return ::openat(directory, path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (descriptor < 0) {
        return std::unexpected(FileError{errno});
    }
    while (!bytes.empty()) {
        const ssize_t wrote =
            retry_interrupted([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
        if (wrote < 0) {
            const int number = errno;
            ::close(descriptor);
            return std::unexpected(FileError{number});
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (::close(descriptor) != 0) {
        return std::unexpected(FileError{errno});
    }
    return {};
}

std::expected<void, FileError> rename(const std::string& from, const std::string& to) {
    return _helpers::rename_at(AT_FDCWD, from, to);
}

std::expected<void, FileError> unlink(const std::string& path) {
    return _helpers::unlink_at(AT_FDCWD, path);
}

std::expected<void, FileError> write_file(const std::string& path, std::string_view bytes) {
    return _helpers::write_file_at(AT_FDCWD, path, bytes);
}

}  // namespace vesk::files
