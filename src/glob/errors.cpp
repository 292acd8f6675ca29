/*
 * Formats a glob parse error as the one line users see.
 */
#include "glob/errors.hpp"

#include "text/fill.hpp"

namespace vesk::glob {

std::string GlobError::message() const {
    return text::fill("error parsing glob '{}': {}", pattern, description);
}

}  // namespace vesk::glob
