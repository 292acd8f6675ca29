#include "files/errors.hpp"

#include "text/os_error.hpp"

namespace vesk::files {

std::string FileError::text() const {
    if (nul_in_path()) {
        return "file name contained an unexpected NUL byte";
    }
    if (*this == not_regular_file) {
        return "not a regular file";
    }
    if (*this == changed_while_read) {
        return "the file changed while it was read";
    }
    return text::os_error_text(number);
}

}  // namespace vesk::files
