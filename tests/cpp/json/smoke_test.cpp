/*
 * Reads a small three-level configuration with json::read and writes it back with
 * json::write_compact, checking defaults, an alias, a per-field validator and an unknown-key error
 * in one pass. Each json::Record specialization gives a struct's name and a tuple of json::field
 * entries. The tuple order is the key order that is written, and it is also the order listed in
 * the unknown-key message.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/main.hpp"

namespace {

struct CacheConfig {
    bool enabled = false;
    bool require_cacheable = false;
};

struct Column {
    std::string name;
    std::string type;
    std::optional<bool> nullable;
    std::uint32_t audit_count = 0;
};

struct Config {
    std::uint32_t version = 0;
    std::vector<Column> columns;
    // This member initializer turns the cache on, while CacheConfig's own defaults leave it off.
    // The input has no cache key, so the written output shows enabled as true.
    CacheConfig cache{.enabled = true, .require_cacheable = false};
    std::map<std::string, vesk::json::Value> settings;
};

}  // namespace

namespace json = vesk::json;

template <>
struct vesk::json::Record<CacheConfig> {
    static constexpr std::string_view name = "CacheConfig";
    static constexpr auto fields = std::tuple{
        json::field("enabled", &CacheConfig::enabled, json::defaulted),
        json::field("require_cacheable", &CacheConfig::require_cacheable, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Column> {
    static constexpr std::string_view name = "Column";
    static constexpr auto fields = std::tuple{
        json::field("name", &Column::name, json::defaulted),
        json::field("type", &Column::type, json::defaulted, json::aliases("data_type")),
        json::field("nullable", &Column::nullable, json::optional_defaulted),
        json::field("audit_count", &Column::audit_count, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Config> {
    static constexpr std::string_view name = "Config";
    static constexpr auto fields = std::tuple{
        json::field(
            "version", &Config::version, json::required,
            +[](const std::uint32_t& v) -> std::expected<void, std::string> {
                // The unary plus turns the captureless lambda into a plain function pointer. Any
                // version other than 2 fails the whole read with this message.
                if (v == 2) {
                    return {};
                }
                return std::unexpected("unsupported version");
            }),
        json::field("columns", &Config::columns, json::required),
        json::field("cache", &Config::cache, json::defaulted),
        json::field("settings", &Config::settings, json::defaulted),
    };
};

TEST(Smoke, ReadsAndWrites) {
    auto config = json::read<Config>(
        R"({"version":2,"columns":[{"name":"id","data_type":"INT","nullable":null}],"settings":{"b":1,"a":[1.0,-0]}})");
    ASSERT_TRUE(config) << config.error();
    // Reading maps data_type onto type and keeps the null nullable. It fills audit_count with 0
    // and writes settings sorted by key, since it is a std::map. The -0 in the input comes back
    // out as -0.0.
    EXPECT_EQ(
        json::write_compact(*config),
        R"({"version":2,"columns":[{"name":"id","type":"INT","nullable":null,"audit_count":0}],"cache":{"enabled":true,"require_cacheable":false},"settings":{"a":[1.0,-0.0],"b":1}})");
    auto bad = json::read<Config>(R"({"version":2,"columns":[],"colour":1})");
    ASSERT_FALSE(bad);
    // Column 34 is the closing quote of the key colour, because {"version":2,"columns":[], fills
    // columns 1 to 26.
    EXPECT_EQ(bad.error(),
              "unknown field `colour`, expected one of `version`, `columns`, `cache`, `settings` "
              "at line 1 column 34");
}
