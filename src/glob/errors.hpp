// The glob parse error: the pattern as written and a short description of the first fault
// met left to right, shown together as "error parsing glob '{}': {}".
//
//   if (!parsed) return fill("invalid path {}: {}", path, parsed.error().message());
#pragma once

#include <string>

namespace vesk::glob {

struct GlobError {
    std::string pattern;
    std::string description;

    // The full text users see: "error parsing glob '<pattern>': <description>".
    [[nodiscard]] std::string message() const;

    bool operator==(const GlobError&) const = default;
};

}  // namespace vesk::glob
