#include "text/os_error.hpp"

#include <locale.h>
#include <string.h>

#include "text/fill.hpp"

namespace vesk::text {

namespace {

// Messages must not change with the user's language settings, so descriptions always come from
// the "C" locale. The locale object is made once and never freed.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string os_error_text(int errnum) {
    std::string description;
    if (const locale_t locale = c_locale(); locale != static_cast<locale_t>(nullptr)) {
        // strerror_l keeps unknown numbers in a per-thread buffer: copy it at once.
        if (const char* text = strerror_l(errnum, locale); text != nullptr) {
            description = text;
        }
    }
    if (description.empty()) {
        description = fill("Unknown error {}", errnum);
    }
    return fill("{} (os error {})", description, errnum);
}

}  // namespace vesk::text
