// The plain conversions from parsed TOML values into texts, booleans, u32, lists, maps and JSON
// values, the words that describe a value in a message, and the reading error with its key
// path. Record readers are built on these (toml_records.hpp).
//
//   std::string out;
//   if (auto read = read_toml(value, out); !read) return std::unexpected(read.error());
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "configuration/_helpers/toml_tree.hpp"
#include "json/value.hpp"

namespace vesk::configuration::_helpers {

// A message plus the keys from the `vesk` table down to the faulty value (array positions are
// never part of it).
struct TomlError {
    std::string message;
    std::vector<std::string> path;

    // The message and a newline, then "in `a.b`" and a newline when the path is not empty.
    [[nodiscard]] std::string text() const;
};

using TomlRead = std::expected<void, TomlError>;

[[nodiscard]] inline TomlRead toml_fail(std::string message) {
    return std::unexpected(TomlError{std::move(message), {}});
}

// Puts `key` in front of the path of a failed read.
[[nodiscard]] TomlRead under_key(TomlRead read, std::string_view key);

// "string \"x\"" (also for a datetime), "integer `-1`", "floating point `2.0`" (`NaN`, `inf`,
// `-inf` when not finite), "boolean `true`", "sequence", "map".
[[nodiscard]] std::string describe(const TomlValue& value);

// "invalid type: <description>, expected <expected>".
[[nodiscard]] TomlRead toml_invalid_type(const TomlValue& found, std::string_view expected);

// A string, or a datetime as its text.
[[nodiscard]] TomlRead read_toml(const TomlValue& value, std::string& out);
[[nodiscard]] TomlRead read_toml(const TomlValue& value, bool& out);
// An integer from 0 to 4294967295.
[[nodiscard]] TomlRead read_toml(const TomlValue& value, std::uint32_t& out);
// Any value: tables become objects in key order, nan and the infinities null, datetimes texts.
[[nodiscard]] TomlRead read_toml(const TomlValue& value, json::Value& out);
[[nodiscard]] json::Value toml_to_json(const TomlValue& value);

// An array whose elements convert in order; the first failing element ends the read and adds
// nothing to the path.
template <typename T>
[[nodiscard]] TomlRead read_toml(const TomlValue& value, std::vector<T>& out) {
    if (!value.is(TomlKind::Array)) {
        return toml_invalid_type(value, "a sequence");
    }
    std::vector<T> items;
    items.reserve(value.as_array().size());
    for (const TomlValue& element : value.as_array()) {
        T item{};
        if (auto read = read_toml(element, item); !read) {
            return read;
        }
        items.push_back(std::move(item));
    }
    out = std::move(items);
    return {};
}

// A table whose values convert in ascending key order; a failing value gains its key.
template <typename T>
[[nodiscard]] TomlRead read_toml(const TomlValue& value, std::map<std::string, T>& out) {
    if (!value.is(TomlKind::Table)) {
        return toml_invalid_type(value, "a map");
    }
    std::map<std::string, T> entries;
    for (const TomlEntry& entry : value.as_table()) {
        T item{};
        if (auto read = under_key(read_toml(entry.value, item), entry.key); !read) {
            return read;
        }
        entries.emplace_hint(entries.end(), entry.key, std::move(item));
    }
    out = std::move(entries);
    return {};
}

}  // namespace vesk::configuration::_helpers
