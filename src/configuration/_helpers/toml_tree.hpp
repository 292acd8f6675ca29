// Our own tree of parsed TOML values: the seven kinds every configuration reader works on.
// The TOML parser fills it once per load; nothing else in the engine sees the parser's types.
//
//   if (const TomlValue* vesk = find_entry(document, "vesk")) { ... }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vesk::configuration::_helpers {

enum class TomlKind { String, Integer, Float, Boolean, Datetime, Array, Table };

struct TomlValue;
struct TomlEntry;

// A datetime (offset or local date-time, local date, local time) kept as its RFC 3339 text.
struct TomlDatetime {
    std::string text;
    bool operator==(const TomlDatetime&) const = default;
};

using TomlArray = std::vector<TomlValue>;
// Entries in ascending byte order of key, each key once: readers visit them in this order, so
// among several faulty entries the one whose key sorts first is reported.
using TomlTable = std::vector<TomlEntry>;

struct TomlValue {
    std::variant<std::string, std::int64_t, double, bool, TomlDatetime, TomlArray, TomlTable> value;

    [[nodiscard]] TomlKind kind() const { return static_cast<TomlKind>(value.index()); }
    [[nodiscard]] bool is(TomlKind wanted) const { return kind() == wanted; }

    [[nodiscard]] const std::string& as_string() const { return std::get<std::string>(value); }
    [[nodiscard]] std::int64_t as_integer() const { return std::get<std::int64_t>(value); }
    [[nodiscard]] double as_float() const { return std::get<double>(value); }
    [[nodiscard]] bool as_boolean() const { return std::get<bool>(value); }
    [[nodiscard]] const TomlDatetime& as_datetime() const { return std::get<TomlDatetime>(value); }
    [[nodiscard]] const TomlArray& as_array() const { return std::get<TomlArray>(value); }
    [[nodiscard]] const TomlTable& as_table() const { return std::get<TomlTable>(value); }
};

struct TomlEntry {
    std::string key;
    TomlValue value;
};

// The value stored under `key` (exact bytes), or nullptr.
[[nodiscard]] const TomlValue* find_entry(const TomlTable& table, std::string_view key);

}  // namespace vesk::configuration::_helpers
