// Reading the project file: the path of "vantorel_project.toml" under a project directory and
// reading a file whole. `load_config_json` itself is declared in configuration/main.hpp.
//
//   auto text = read_text_file(project_file_path(project_dir));
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace vesk::configuration::_helpers {

// The directory, a "/" unless it is empty or already ends with one, then the file name.
[[nodiscard]] std::string project_file_path(std::string_view project_dir);

// A project file holds a few kilobytes of settings; anything longer than this is refused.
inline constexpr std::size_t max_project_file_bytes = std::size_t{16} << 20U;

// The whole content of the file, or the system's description of the failure
// ("No such file or directory (os error 2)"; "File too large (os error 27)" past
// `max_project_file_bytes`; "not a regular file" for a device or a FIFO; "the file changed
// while it was read" when it did not hold the size it had when opened).
[[nodiscard]] std::expected<std::string, std::string> read_text_file(const std::string& path);

}  // namespace vesk::configuration::_helpers
