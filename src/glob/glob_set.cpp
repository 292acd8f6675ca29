/*
 * Parses pattern texts with shared options, compiles them into one automaton through build, and
 * answers each match by running that automaton over the path.
 */
#include <utility>
#include <vector>

#include "glob/main.hpp"

namespace vesk::glob {

std::expected<GlobSet, GlobError> GlobSet::compile(std::span<const std::string> patterns,
                                                   const Options& options) {
    std::vector<Pattern> parsed;
    parsed.reserve(patterns.size());
    for (const std::string& pattern : patterns) {
        auto one = parse(pattern, options);
        // Parsing stops at the first bad pattern, and later ones are never looked at.
        if (!one) {
            return std::unexpected(std::move(one.error()));
        }
        parsed.push_back(std::move(*one));
    }
    return build(parsed);
}

GlobSet GlobSet::build(std::span<const Pattern> patterns) {
    return GlobSet(_helpers::build_automaton(patterns));
}

bool GlobSet::is_match(std::string_view path) const {
    return _helpers::run_automaton(automaton_, path);
}

}  // namespace vesk::glob
