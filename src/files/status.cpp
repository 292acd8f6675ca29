#include <sys/stat.h>

#include "files/_helpers/system.hpp"
#include "files/main.hpp"

namespace vesk::files {

std::expected<FileStatus, FileError> status(const std::string& path) {
    if (_helpers::holds_nul(path)) {
        return std::unexpected(path_with_nul);
    }
    struct stat result {};
    if (_helpers::retry_interrupted([&] { return ::stat(path.c_str(), &result); }) != 0) {
        return std::unexpected(FileError{errno});
    }
    return _helpers::file_status(result);
}

}  // namespace vesk::files
