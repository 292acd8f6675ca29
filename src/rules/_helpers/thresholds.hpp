// The numbers a rule compares against: the configuration's `thresholds` entry for a name, or
// the name's built-in default when the configuration leaves it out.
//
//   std::uint32_t depth = configured_threshold(config, models::ThresholdName::max_subdomain_depth);
#pragma once

#include <cstdint>

#include "models/configuration/config.hpp"
#include "models/configuration/thresholds.hpp"

namespace vesk::rules::_helpers {

[[nodiscard]] std::uint32_t configured_threshold(const models::VeskConfig& config,
                                                 models::ThresholdName name);

}  // namespace vesk::rules::_helpers
