// Small records shaped like the system's own, declared on the framework for the tests, and the
// case table the reading tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/main.hpp"

namespace records {

// Read either as an object or as a six-element array in field order. Every field is required, so
// these initialisers are never used when reading text.
struct Fault {
    std::string code;
    std::string path;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;
    std::string remediation;
};

// Read and written by name through the Enum specialisation below.
enum class ResourceKind { model, test, function };

struct OwnershipRoot {
    std::string path;
    // Empty when absent from an object or given as null.
    std::optional<ResourceKind> resource_kind;
};

struct Rule {
    std::string code;
    // Defaults apply only when a field is absent; an explicit null is refused.
    bool enabled_by_default = false;
    std::optional<std::string> source;
    std::uint64_t source_line = 0;
    std::string fingerprint;
};

struct Column {
    std::string name;
    std::string type;
    std::optional<bool> nullable;
    std::uint32_t audit_count = 0;
};

// These false defaults apply when a cache record is given with keys missing. Config supplies a
// different default when the record itself is absent.
struct CacheConfig {
    bool enabled = false;
    bool require_cacheable = false;
};

struct SqlTests {
    // Taken when pipeline_directory is absent, including when sql_tests itself is absent.
    std::string pipeline_directory = "pipelines";
};

struct Config {
    std::vector<std::string> select;
    std::map<std::string, std::uint32_t> thresholds;
    std::map<std::string, std::map<std::string, vesk::json::Value>> rule_options;
    SqlTests sql_tests;
    // This initialiser, not CacheConfig's own, is what an absent cache yields.
    CacheConfig cache{.enabled = true, .require_cacheable = false};
};

struct Index {
    // Used when an Index is built without text, as Request does. In text the field is required and
    // must pass supported_schema.
    std::uint32_t schema_version = 2;
    std::vector<OwnershipRoot> roots;
    bool complete = false;
};

struct Request {
    std::uint32_t version = 1;
    Config config;
    Index index;
    std::optional<std::string> fingerprint;
    std::vector<Column> columns;
};

}  // namespace records

namespace json = vesk::json;

template <>
struct vesk::json::Enum<records::ResourceKind> {
    // The order here is the order of the names in "one of" messages.
    static constexpr std::array variants = {
        json::Variant{records::ResourceKind::model, "model"},
        json::Variant{records::ResourceKind::test, "test"},
        json::Variant{records::ResourceKind::function, "function"},
    };
};

template <>
struct vesk::json::Record<records::Fault> {
    using T = records::Fault;
    // name appears in messages as "struct Fault".
    static constexpr std::string_view name = "Fault";
    // The tuple order sets the write order, the array positions and the order of keys in
    // unknown-field messages.
    static constexpr auto fields = std::tuple{
        json::field("code", &T::code, json::required),
        json::field("path", &T::path, json::required),
        json::field("line", &T::line, json::required),
        json::field("column", &T::column, json::required),
        json::field("message", &T::message, json::required),
        json::field("remediation", &T::remediation, json::required),
    };
};

// resource_kind is optional: it may be absent from an object but needs its element, possibly null,
// in the array form.
template <>
struct vesk::json::Record<records::OwnershipRoot> {
    using T = records::OwnershipRoot;
    static constexpr std::string_view name = "OwnershipRoot";
    static constexpr auto fields = std::tuple{
        json::field("path", &T::path, json::required),
        json::field("resource_kind", &T::resource_kind, json::optional),
    };
};

template <>
struct vesk::json::Record<records::Rule> {
    using T = records::Rule;
    static constexpr std::string_view name = "Rule";
    static constexpr auto fields = std::tuple{
        json::field("code", &T::code, json::required),
        json::field("enabled_by_default", &T::enabled_by_default, json::defaulted),
        json::field("source", &T::source, json::optional_defaulted),
        json::field("source_line", &T::source_line, json::defaulted),
        json::field("fingerprint", &T::fingerprint, json::required),
    };
};

// Every field is defaulted, so {} reads. The alias adds an accepted key but no array place.
template <>
struct vesk::json::Record<records::Column> {
    using T = records::Column;
    static constexpr std::string_view name = "Column";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::defaulted),
        json::field("type", &T::type, json::defaulted, json::aliases("data_type")),
        json::field("nullable", &T::nullable, json::optional_defaulted),
        json::field("audit_count", &T::audit_count, json::defaulted),
    };
};

template <>
struct vesk::json::Record<records::CacheConfig> {
    using T = records::CacheConfig;
    static constexpr std::string_view name = "CacheConfig";
    static constexpr auto fields = std::tuple{
        json::field("enabled", &T::enabled, json::defaulted),
        json::field("require_cacheable", &T::require_cacheable, json::defaulted),
    };
};

template <>
struct vesk::json::Record<records::SqlTests> {
    using T = records::SqlTests;
    static constexpr std::string_view name = "SqlTests";
    static constexpr auto fields = std::tuple{
        json::field("pipeline_directory", &T::pipeline_directory, json::defaulted),
    };
};

// All fields are defaulted, so both {} and [] read as a default Config.
template <>
struct vesk::json::Record<records::Config> {
    using T = records::Config;
    static constexpr std::string_view name = "Config";
    static constexpr auto fields = std::tuple{
        json::field("select", &T::select, json::defaulted),
        json::field("thresholds", &T::thresholds, json::defaulted),
        json::field("rule_options", &T::rule_options, json::defaulted),
        json::field("sql_tests", &T::sql_tests, json::defaulted),
        json::field("cache", &T::cache, json::defaulted),
    };
};

namespace records {
// A field check. It gets the value just read and returns a message that the reader reports as the
// fault, with the position added. Only version 2 passes.
inline std::expected<void, std::string> supported_schema(const std::uint32_t& version) {
    if (version == 2) {
        return {};
    }
    return std::unexpected("unsupported scope metadata schema version " + std::to_string(version) +
                           "; expected 2");
}
}  // namespace records

template <>
struct vesk::json::Record<records::Index> {
    using T = records::Index;
    static constexpr std::string_view name = "Index";
    // The check is passed as an extra argument to field and runs right after schema_version's
    // value is read.
    static constexpr auto fields = std::tuple{
        json::field("schema_version", &T::schema_version, json::required,
                    &records::supported_schema),
        json::field("roots", &T::roots, json::required),
        json::field("complete", &T::complete, json::required),
    };
};

template <>
struct vesk::json::Record<records::Request> {
    using T = records::Request;
    static constexpr std::string_view name = "Request";
    // Every field is defaulted and fingerprint may also be null, so {} and short arrays both read.
    static constexpr auto fields = std::tuple{
        json::field("version", &T::version, json::defaulted),
        json::field("config", &T::config, json::defaulted),
        json::field("index", &T::index, json::defaulted),
        json::field("fingerprint", &T::fingerprint, json::optional_defaulted),
        json::field("columns", &T::columns, json::defaulted),
    };
};

namespace records {

// A text, and the message reading it must give.
struct Case {
    // The fields are views, so the texts they point at must outlive the Case. The std::string
    // texts built in the tests live in the same scope as their tables.
    std::string_view name;
    std::string_view input;
    std::string_view expected;
};

// Every case fails to read as a T with exactly its message.
template <class T>
void expect_failures(std::span<const Case> cases) {
    // An ASSERT failure returns from this helper, so cases after the first accepted input are not
    // checked.
    for (const Case& c : cases) {
        auto value = json::read<T>(c.input);
        ASSERT_FALSE(value) << c.name;
        EXPECT_EQ(value.error(), c.expected) << c.name;
    }
}

}  // namespace records
