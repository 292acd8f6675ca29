// Content checks of a project configuration: layout paths, the SQL-test pipeline directory,
// threshold names and overrides, rule selectors and codes, exceptions, ignores and star
// allowances. `validate` (configuration/main.hpp) runs them in a fixed order and reports the
// first problem; the two path tests are shared by the layout checks.
//
//   if (auto ok = validate_relative_path(level, "vesk.layout.levels"); !ok) return ok;
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vesk::configuration::_helpers {

// A normalised project-relative path: not blank, no backslash, no "//", no trailing or leading
// "/", a first segment that does not end in ":", no ".." segment and no leading "." segment.
// White space is kept and is no fault by itself. This is deliberately looser than the
// library's repository-path rule: a "." segment after the first is allowed.
[[nodiscard]] bool is_normalized_relative_path(std::string_view path);

// Fails with "{label} entries must be normalized project-relative paths".
[[nodiscard]] std::expected<void, std::string> validate_relative_path(std::string_view path,
                                                                      std::string_view label);

// Fails with "{label} entries must not overlap: {first}, {second}" for the first pair, in list
// order, of which one lies inside the other (equal entries do not overlap).
[[nodiscard]] std::expected<void, std::string> validate_non_overlapping_paths(
    std::span<const std::string> paths, std::string_view label);

}  // namespace vesk::configuration::_helpers
