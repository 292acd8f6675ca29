// TEMPORARY stand-in until the text component lands; replaced on merge.
#include "text/os_error.hpp"

#include <cstring>
#include <string>

namespace vesk::text {
std::string os_error_text(int errnum) {
    return std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")";
}
}  // namespace vesk::text
