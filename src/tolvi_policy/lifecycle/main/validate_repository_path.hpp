// The one rule for the repository paths that findings, suppressions and batch inputs carry,
// for a product that checks its own records before handing them over.
//
//   if (auto checked = validate_repository_path(fault.path); !checked) return checked.error();
#pragma once

#include <expected>
#include <string_view>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle {

// Fails with `InvalidRepositoryPath` carrying a copy of `path` unless it is relative POSIX text
// without an empty, "." or ".." segment, a backslash, a NUL byte or a drive-like first segment.
[[nodiscard]] std::expected<void, LifecycleError> validate_repository_path(std::string_view path);

}  // namespace tolvi_policy::lifecycle
