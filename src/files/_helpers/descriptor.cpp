#include "files/_helpers/descriptor.hpp"

#include <unistd.h>

namespace vesk::files::_helpers {

void Descriptor::close() {
    if (number_ >= 0) {
        ::close(number_);
        number_ = -1;
    }
}

}  // namespace vesk::files::_helpers
