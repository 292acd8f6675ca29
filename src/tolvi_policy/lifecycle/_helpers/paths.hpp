// The one rule for repository paths that findings, suppressions, ignore patterns and batch
// inputs carry: relative POSIX text that is never normalised, only accepted or refused.
//
//   if (auto checked = validate_repository_path(input.path); !checked) return checked;
#pragma once

#include <expected>
#include <string_view>

#include "glob/models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::_helpers {

// True iff `path` is a repository path: not empty, no leading "/", no backslash or NUL byte,
// no drive-like first segment (an ASCII letter followed by ":"), and no empty, "." or ".."
// segment.
[[nodiscard]] bool canonical_posix_parts(std::string_view path);

// Fails with `InvalidRepositoryPath` carrying a copy of `path` when it is not a repository path.
[[nodiscard]] std::expected<void, LifecycleError> validate_repository_path(std::string_view path);

// Compiles one ignore pattern. The pattern must itself be a repository path; one without "/"
// (other than "**") gets a leading "**/" so that it matches at any depth. Separators are
// literal and backslashes are ordinary. A bad pattern fails with `InvalidPathPattern` naming
// the pattern as written.
[[nodiscard]] std::expected<vesk::glob::Pattern, LifecycleError> compile_pattern(
    std::string_view pattern);

}  // namespace tolvi_policy::lifecycle::_helpers
