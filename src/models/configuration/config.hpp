// The project configuration: `VeskConfig` with its layout, SQL-test and cache sections. A
// value-initialised record is the default configuration, and every key left out of a
// configuration takes its value from there. Maps are ordered by key bytes (std::string compares
// bytes as unsigned), so they are stored, iterated and written in that order. The field tables
// below drive the JSON reader and writer and the TOML reader alike.
//
//   const VeskConfig config{};  // config.cache.enabled, four layout levels
//   auto read = json::read<VeskConfig>(request_config_text);
//   std::string text = json::write_compact(*read);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"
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

template <>
struct vesk::json::Record<vesk::models::LayoutConfig> {
    using T = vesk::models::LayoutConfig;
    static constexpr std::string_view name = "LayoutConfig";
    static constexpr auto fields = std::tuple{
        json::field("levels", &T::levels, json::defaulted),
        json::field("domain_roots", &T::domain_roots, json::defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::SqlTestPolicyConfig> {
    using T = vesk::models::SqlTestPolicyConfig;
    static constexpr std::string_view name = "SqlTestPolicyConfig";
    static constexpr auto fields = std::tuple{
        json::field("pipeline_directory", &T::pipeline_directory, json::defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::CacheConfig> {
    using T = vesk::models::CacheConfig;
    static constexpr std::string_view name = "CacheConfig";
    static constexpr auto fields = std::tuple{
        json::field("enabled", &T::enabled, json::defaulted),
        json::field("require_cacheable", &T::require_cacheable, json::defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::VeskConfig> {
    using T = vesk::models::VeskConfig;
    static constexpr std::string_view name = "VeskConfig";
    static constexpr auto fields = std::tuple{
        json::field("select", &T::select, json::defaulted),
        json::field("ignore", &T::ignore, json::defaulted),
        json::field("thresholds", &T::thresholds, json::defaulted),
        json::field("threshold_overrides", &T::threshold_overrides, json::defaulted),
        json::field("rule_options", &T::rule_options, json::defaulted),
        json::field("rule_exceptions", &T::rule_exceptions, json::defaulted),
        json::field("rule_ignores", &T::rule_ignores, json::defaulted),
        json::field("select_star_allow", &T::select_star_allow, json::defaulted),
        json::field("rule_paths", &T::rule_paths, json::defaulted),
        json::field("rule_modules", &T::rule_modules, json::defaulted),
        json::field("domains", &T::domains, json::defaulted),
        json::field("approved_source_tokens", &T::approved_source_tokens, json::defaulted),
        json::field("retired_source_tokens", &T::retired_source_tokens, json::defaulted),
        json::field("cte_name_whitelist", &T::cte_name_whitelist, json::defaulted),
        json::field("cte_name_denylist", &T::cte_name_denylist, json::defaulted),
        json::field("sql_tests", &T::sql_tests, json::defaulted),
        json::field("layout", &T::layout, json::defaulted),
        json::field("cache", &T::cache, json::defaulted),
    };
};
