// The four list-entry records of the project configuration, each with a mandatory reason: an
// exact rule exception, a scoped rule ignore, a star allowance and a threshold override.
// Readers keep texts exactly as given; validation decides what is acceptable. Every key is
// required. The field tables below drive the JSON reader and writer and the TOML reader alike.
//
//   auto entry = json::read<RuleException>(R"({"rule":"VTRVS001","path":"a.sql","reason":"x"})");
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"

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

template <>
struct vesk::json::Record<vesk::models::RuleException> {
    using T = vesk::models::RuleException;
    static constexpr std::string_view name = "RuleException";
    static constexpr auto fields = std::tuple{
        json::field("rule", &T::rule, json::required),
        json::field("path", &T::path, json::required),
        json::field("reason", &T::reason, json::required),
    };
};

template <>
struct vesk::json::Record<vesk::models::RuleIgnore> {
    using T = vesk::models::RuleIgnore;
    static constexpr std::string_view name = "RuleIgnore";
    static constexpr auto fields = std::tuple{
        json::field("rules", &T::rules, json::required),
        json::field("paths", &T::paths, json::required),
        json::field("reason", &T::reason, json::required),
    };
};

template <>
struct vesk::json::Record<vesk::models::SelectStarAllow> {
    using T = vesk::models::SelectStarAllow;
    static constexpr std::string_view name = "SelectStarAllow";
    static constexpr auto fields = std::tuple{
        json::field("paths", &T::paths, json::required),
        json::field("reason", &T::reason, json::required),
    };
};

template <>
struct vesk::json::Record<vesk::models::ThresholdOverride> {
    using T = vesk::models::ThresholdOverride;
    static constexpr std::string_view name = "ThresholdOverride";
    static constexpr auto fields = std::tuple{
        json::field("paths", &T::paths, json::required),
        json::field("thresholds", &T::thresholds, json::required),
        json::field("reason", &T::reason, json::required),
    };
};
