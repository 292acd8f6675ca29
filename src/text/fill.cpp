/*
 * Substitutes argument texts into a pattern from left to right. The output is reserved for the
 * pattern plus every argument, and each filled "{}" only shrinks that total, so the appends stay
 * within the reserved capacity.
 */
#include "text/fill.hpp"

#include <algorithm>

namespace vesk::text::_helpers {

std::string fill_arguments(std::string_view pattern, std::span<const FillArgument> arguments) {
    std::string out;
    std::size_t reserve = pattern.size();
    for (const FillArgument& argument : arguments) {
        reserve += argument.text().size();
    }
    out.reserve(reserve);
    std::size_t next_argument = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t placeholder = pattern.find("{}", at);
        // Stops at the first pattern without a further "{}" or when the arguments run out; the
        // rest of the pattern, including any unfilled "{}", is copied as it is.
        if (placeholder == std::string_view::npos || next_argument == arguments.size()) {
            break;
        }
        out.append(pattern.substr(at, placeholder - at));
        out.append(arguments[next_argument++].text());
        at = placeholder + 2;
    }
    out.append(pattern.substr(std::min(at, pattern.size())));
    return out;
}

}  // namespace vesk::text::_helpers
