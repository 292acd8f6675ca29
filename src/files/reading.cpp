#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/_helpers/system.hpp"
#include "files/main.hpp"

namespace vesk::files {

std::expected<InputFile, FileError> InputFile::open(const std::string& path) {
    if (_helpers::holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    const int descriptor = _helpers::retry_interrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | _helpers::open_flags); });
    if (descriptor < 0) {
        return std::unexpected(FileError{errno});
    }
    return InputFile(descriptor);
}

std::expected<InputFile, FileError> InputFile::open(const Directory& folder,
                                                    const std::string& name) {
    if (_helpers::holds_nul(name)) {
        return std::unexpected(path_with_nul);
    }
    const int descriptor = _helpers::retry_interrupted([&] {
        return ::openat(folder.descriptor_.get(), name.c_str(), O_RDONLY | _helpers::open_flags);
    });
    if (descriptor < 0) {
        return std::unexpected(FileError{errno});
    }
    return InputFile(descriptor);
}

std::expected<std::size_t, FileError> InputFile::read(std::span<char> buffer) {
    const ssize_t got = _helpers::retry_interrupted(
        [&] { return ::read(descriptor_.get(), buffer.data(), buffer.size()); });
    if (got < 0) {
        return std::unexpected(FileError{errno});
    }
    return static_cast<std::size_t>(got);
}

std::expected<FileStatus, FileError> InputFile::status() const {
    struct stat result {};
    if (::fstat(descriptor_.get(), &result) != 0) {
        return std::unexpected(FileError{errno});
    }
    return _helpers::file_status(result);
}

std::expected<std::string, FileError> InputFile::read_rest(std::size_t max_bytes) {
    std::string content;
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunk_bytes);
    for (;;) {
        // Whole chunks only, since some pseudo files refuse reads of other sizes; the chunk that
        // passes the limit is never kept.
        const auto got = read(std::span<char>(buffer.get(), chunk_bytes));
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            return content;
        }
        if (*got > max_bytes - content.size()) {
            return std::unexpected(FileError{EFBIG});
        }
        content.append(buffer.get(), *got);
    }
}

std::expected<std::string, FileError> InputFile::read_regular(std::size_t max_bytes) {
    const auto found = status();
    if (!found) {
        return std::unexpected(found.error());
    }
    if (found->kind == FileKind::Regular && found->size > max_bytes) {
        return std::unexpected(FileError{EFBIG});
    }
    std::string content;
    if (found->kind == FileKind::Regular) {
        content.reserve(static_cast<std::size_t>(found->size));
    }
    auto read = read_regular_chunks(*this, [&](std::string_view chunk) {
        content.append(chunk);
        return true;
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return content;
}

std::expected<std::string, FileError> read_to_end(const std::string& path, std::size_t max_bytes) {
    auto file = InputFile::open(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    return file->read_rest(max_bytes);
}

std::expected<std::string, FileError> read_regular_file(const std::string& path,
                                                        std::size_t max_bytes) {
    auto file = InputFile::open(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    return file->read_regular(max_bytes);
}

}  // namespace vesk::files
