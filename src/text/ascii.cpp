/*
 * Copies the text and maps each byte through ascii_lower or ascii_upper, so the result has exactly
 * as many bytes as the input.
 */
#include "text/ascii.hpp"

namespace vesk::text {

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ascii_lower(c);
    }
    return out;
}

std::string ascii_uppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ascii_upper(c);
    }
    return out;
}

}  // namespace vesk::text
