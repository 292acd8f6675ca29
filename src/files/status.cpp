#include <fcntl.h>
#include <sys/stat.h>

#include "files/_helpers/system.hpp"
#include "files/main.hpp"

namespace vesk::files {

std::expected<FileStatus, FileError> _helpers::status_at(int directory, const std::string& path) {
    if (holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    struct stat result {};
    if (retry_interrupted([&] { return ::fstatat(directory, path.c_str(), &result, 0); }) != 0) {
        return std::unexpected(FileError{errno});
    }
    return file_status(result);
}

std::expected<FileStatus, FileError> status(const std::string& path) {
    return _helpers::status_at(AT_FDCWD, path);
}

}  // namespace vesk::files
