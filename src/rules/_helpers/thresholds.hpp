// The numbers a rule compares against: the configuration's `thresholds` entry for a name, or
// the name's built-in default when the configuration leaves it out; for the per-model minimums,
// the threshold overrides whose paths match the model may replace that value.
//
//   std::uint32_t depth = configured_threshold(config, models::ThresholdName::max_subdomain_depth);
//   auto overrides = resolve_threshold_overrides(config.threshold_overrides);  // rules/main.hpp
//   std::uint32_t tests = model_threshold(config, *overrides, ThresholdName::min_tests_per_model,
//                                         model.relative_path);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "models/configuration/config.hpp"
#include "models/configuration/thresholds.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers {

[[nodiscard]] std::uint32_t configured_threshold(const models::VeskConfig& config,
                                                 models::ThresholdName name);

// The configured value of `name`, replaced in turn by every override that names it and whose
// paths match `relative_path`: the last such override wins.
[[nodiscard]] std::uint32_t model_threshold(const models::VeskConfig& config,
                                            std::span<const ResolvedThresholdOverride> overrides,
                                            models::ThresholdName name,
                                            std::string_view relative_path);

}  // namespace vesk::rules::_helpers
