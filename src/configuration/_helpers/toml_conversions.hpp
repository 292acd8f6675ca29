// The conversions from parsed TOML values into texts, booleans, u32, lists, maps, JSON values
// and records, the words that describe a value in a message, and the reading error with its
// key path. Records are read through the same field tables as their JSON forms (json::Record),
// so a key, its order and whether it may be left out are declared once.
//
//   models::LayoutConfig layout;
//   if (auto read = read_toml(value, layout); !read) return fail(read.error().text());
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "configuration/_helpers/toml_tree.hpp"
#include "json/errors.hpp"
#include "json/record.hpp"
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

// A record from a table (keys visited in byte order; an undeclared key fails, a key that is
// left out keeps the record's initial value or, when required, fails after the last entry) or
// from an array of its values in declared order.
template <json::DeclaredRecord T>
[[nodiscard]] TomlRead read_toml(const TomlValue& value, T& out);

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

namespace toml_record {

template <class T>
inline constexpr auto& fields = json::Record<T>::fields;

template <class T>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(fields<T>)>>;

// Reads `value` into field I of `record`, then runs the field's check.
template <class T, std::size_t I>
TomlRead read_field_at(const TomlValue& value, T& record) {
    const auto& row = std::get<I>(fields<T>);
    auto& member = record.*(row.member);
    if (auto converted = read_toml(value, member); !converted) {
        return converted;
    }
    if (row.check != nullptr) {
        if (auto verdict = row.check(member); !verdict) {
            return toml_fail(std::move(verdict.error()));
        }
    }
    return {};
}

template <class T>
TomlRead read_field(std::size_t index, const TomlValue& value, T& record) {
    TomlRead read;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I && (read = read_field_at<T, I>(value, record), true)) || ...);
    }
    (std::make_index_sequence<field_count<T>>{});
    return read;
}

template <class T>
std::size_t find_field(std::string_view key) {
    std::size_t found = field_count<T>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((std::get<I>(fields<T>).matches(key) ? (found = I, true) : false) || ...);
    }
    (std::make_index_sequence<field_count<T>>{});
    return found;
}

// Whether the field at `index` must be given (it has no value for absence).
template <class T>
std::pair<std::string_view, bool> key_and_need(std::size_t index) {
    std::pair<std::string_view, bool> answer;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((index == I ? (answer = {std::get<I>(fields<T>).key,
                                        std::get<I>(fields<T>).presence == json::required ||
                                            std::get<I>(fields<T>).presence == json::optional},
                              true)
                           : false) ||
               ...);
    }
    (std::make_index_sequence<field_count<T>>{});
    return answer;
}

}  // namespace toml_record

template <json::DeclaredRecord T>
TomlRead read_toml(const TomlValue& value, T& out) {
    constexpr std::size_t count = toml_record::field_count<T>;
    T record{};
    if (value.is(TomlKind::Table)) {
        std::bitset<count> seen;
        for (const TomlEntry& entry : value.as_table()) {
            const std::size_t index = toml_record::find_field<T>(entry.key);
            if (index == count) {
                return toml_fail(json::unknown_field(entry.key, json::Codec<T>::expected_keys()));
            }
            seen.set(index);
            if (auto read = under_key(toml_record::read_field(index, entry.value, record),
                                      toml_record::key_and_need<T>(index).first);
                !read) {
                return read;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const auto [key, needed] = toml_record::key_and_need<T>(i);
            if (!seen[i] && needed) {
                return toml_fail(json::missing_field(key));
            }
        }
    } else if (value.is(TomlKind::Array)) {
        const TomlArray& items = value.as_array();
        for (std::size_t i = 0; i < items.size() && i < count; ++i) {
            if (auto read = toml_record::read_field(i, items[i], record); !read) {
                return read;
            }
        }
        if (items.size() > count) {
            return toml_fail(json::invalid_length(items.size(), "fewer elements in array"));
        }
        for (std::size_t i = items.size(); i < count; ++i) {
            if (toml_record::key_and_need<T>(i).second) {
                return toml_fail(json::invalid_length(
                    items.size(), json::struct_length_text(json::Record<T>::name, count)));
            }
        }
    } else {
        return toml_invalid_type(value, json::struct_text(json::Record<T>::name));
    }
    out = std::move(record);
    return {};
}

}  // namespace vesk::configuration::_helpers
