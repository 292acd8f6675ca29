#include "files/errors.hpp"

#include "text/os_error.hpp"

namespace vesk::files {

std::string FileError::text() const {
    if (nul_in_path()) {
        return "file name contained an unexpected NUL byte";
    }
    return text::os_error_text(number);
}

}  // namespace vesk::files
