#include "rules/_helpers/thresholds.hpp"

#include <string>

namespace vesk::rules::_helpers {

std::uint32_t configured_threshold(const models::VeskConfig& config, models::ThresholdName name) {
    const auto found = config.thresholds.find(std::string(models::to_text(name)));
    return found == config.thresholds.end() ? models::threshold_default(name) : found->second;
}

}  // namespace vesk::rules::_helpers
