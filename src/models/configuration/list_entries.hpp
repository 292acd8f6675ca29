// The four list-entry records of the project configuration, each with a mandatory reason: an
// exact rule exception, a scoped rule ignore, a star allowance and a threshold override.
// Readers keep texts exactly as given; validation decides what is acceptable.
//
//   for (const RuleException& exception : config.rule_exceptions) { ... exception.rule ... }
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vesk::models {

// One rule excused at one file.
struct RuleException {
    std::string rule;
    std::string path;
    std::string reason;

    bool operator==(const RuleException&) const = default;
};

// Rule selectors ignored under repository path patterns.
struct RuleIgnore {
    std::vector<std::string> rules;
    std::vector<std::string> paths;
    std::string reason;

    bool operator==(const RuleIgnore&) const = default;
};

// Model path globs where a lone "SELECT *" is permitted.
struct SelectStarAllow {
    std::vector<std::string> paths;
    std::string reason;

    bool operator==(const SelectStarAllow&) const = default;
};

// Threshold values that replace the configured ones for the models under some path globs.
struct ThresholdOverride {
    std::vector<std::string> paths;
    std::map<std::string, std::uint32_t> thresholds;
    std::string reason;

    bool operator==(const ThresholdOverride&) const = default;
};

}  // namespace vesk::models
