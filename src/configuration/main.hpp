// The project configuration's entry points: validating a configuration, whether it came from a
// request or from the project file, and loading the project file as compact JSON.
//
//   if (auto ok = configuration::validate(request.config); !ok) return fail(ok.error());
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "models/configuration/config.hpp"

namespace vesk::configuration {

// Checks the content of a configuration and returns the message of the first problem.
[[nodiscard]] std::expected<void, std::string> validate(const models::VeskConfig& config);

// Reads the `vesk` table of "vantorel_project.toml" in `project_dir`, validates it and returns
// the configuration, defaults filled in, as compact JSON.
[[nodiscard]] std::expected<std::string, std::string> load_config_json(
    std::string_view project_dir);

}  // namespace vesk::configuration
