// The project configuration: `VeskConfig` with its layout, SQL-test and cache sections, and
// the defaults that every key left out takes (a value-initialised record is the default). Maps are ordered by key bytes (std::string
// compares bytes as unsigned), so they are stored, iterated and written in that order.
//
//   const VeskConfig config{};  // config.cache.enabled, four layout levels
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "models/configuration/list_entries.hpp"

namespace vesk::models {

// The layer directories beneath a domain root, and the roots of domains.
struct LayoutConfig {
    std::vector<std::string> levels{"staging", "intermediate/clean", "intermediate/enriched",
                                    "mart"};
    std::vector<std::string> domain_roots;

    bool operator==(const LayoutConfig&) const = default;
};

// Where SQL unit-test pipelines live, relative to "tests/unit".
struct SqlTestPolicyConfig {
    std::string pipeline_directory = "pipelines";

    bool operator==(const SqlTestPolicyConfig&) const = default;
};

// The per-model result cache switch. It has no defaults of its own: a given section that leaves
// a key out reads it as false, while a configuration without the section keeps the cache on.
struct CacheConfig {
    bool enabled = false;
    bool require_cacheable = false;

    bool operator==(const CacheConfig&) const = default;
};

using ThresholdMap = std::map<std::string, std::uint32_t>;
using RuleOptionMap = std::map<std::string, std::map<std::string, json::Value>>;
using TextMap = std::map<std::string, std::string>;

struct VeskConfig {
    std::vector<std::string> select;
    std::vector<std::string> ignore;
    ThresholdMap thresholds;
    std::vector<ThresholdOverride> threshold_overrides;
    RuleOptionMap rule_options;
    std::vector<RuleException> rule_exceptions;
    std::vector<RuleIgnore> rule_ignores;
    std::vector<SelectStarAllow> select_star_allow;
    std::vector<std::string> rule_paths;
    std::vector<std::string> rule_modules;
    std::vector<std::string> domains;
    std::vector<std::string> approved_source_tokens;
    TextMap retired_source_tokens;
    std::vector<std::string> cte_name_whitelist;
    std::vector<std::string> cte_name_denylist;
    SqlTestPolicyConfig sql_tests;
    LayoutConfig layout;
    CacheConfig cache{.enabled = true, .require_cacheable = false};

    bool operator==(const VeskConfig&) const = default;
};

}  // namespace vesk::models
