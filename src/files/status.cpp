#include <sys/stat.h>

#include "files/_helpers/system.hpp"
#include "files/main.hpp"

namespace vesk::files {

std::expected<FileStatus, FileError> status(const std::string& path) {
    if (_helpers::holds_nul(path)) {
        return std::unexpected(FileError{});
    }
    struct stat result {};
    if (_helpers::retry_interrupted([&] { return ::stat(path.c_str(), &result); }) != 0) {
        return std::unexpected(FileError{errno});
    }
    FileKind kind = FileKind::Other;
    if (S_ISREG(result.st_mode)) {
        kind = FileKind::Regular;
    } else if (S_ISDIR(result.st_mode)) {
        kind = FileKind::Directory;
    }
    return FileStatus{kind, static_cast<std::uint64_t>(result.st_dev),
                      static_cast<std::uint64_t>(result.st_ino),
                      static_cast<std::uint64_t>(result.st_size)};
}

}  // namespace vesk::files
