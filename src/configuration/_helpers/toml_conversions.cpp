/*
 * Turns parsed TOML values into the module's texts, booleans, u32 numbers and JSON values, and
 * words the failures. Each reader writes its `out` only on success and otherwise returns a
 * TomlError. `describe` supplies the words for the found value in those messages. As a failure
 * returns up through enclosing tables, `under_key` puts each key in front, so `TomlError::text`
 * prints the path from the outermost key down.
 */
#include "configuration/_helpers/toml_conversions.hpp"

#include <cmath>
#include <limits>

#include "json/errors.hpp"
#include "text/fill.hpp"

namespace vesk::configuration::_helpers {

// The path parts are joined with dots, so a path of {"layout", "cache"} adds "in `layout.cache`"
// and a newline after the message's own newline line.
std::string TomlError::text() const {
    std::string out = message;
    out += '\n';
    if (!path.empty()) {
        out += "in `";
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (i > 0) {
                out += '.';
            }
            out += path[i];
        }
        out += "`\n";
    }
    return out;
}

// Nested reads fail innermost first, so inserting at the front leaves the path in outer-to-inner
// order once every enclosing table has added its key; a successful read passes through untouched.
TomlRead under_key(TomlRead read, std::string_view key) {
    if (!read) {
        read.error().path.insert(read.error().path.begin(), std::string(key));
    }
    return read;
}

std::string describe(const TomlValue& value) {
    switch (value.kind()) {
        case TomlKind::String:
            return json::describe_string(value.as_string());
        case TomlKind::Datetime:
            return json::describe_string(value.as_datetime().text);
        case TomlKind::Integer:
            return json::describe_i64(value.as_integer());
        case TomlKind::Float: {
            const double number = value.as_float();
            if (std::isnan(number)) {
                return "floating point `NaN`";
            }
            if (std::isinf(number)) {
                return number < 0 ? "floating point `-inf`" : "floating point `inf`";
            }
            return json::describe_f64(number);
        }
        case TomlKind::Boolean:
            return json::describe_bool(value.as_boolean());
        case TomlKind::Array:
            return "sequence";
        case TomlKind::Table:
            return "map";
    }
    // Reached only by a kind value outside the enumerators, which is described like a table.
    return "map";
}

TomlRead toml_invalid_type(const TomlValue& found, std::string_view expected) {
    return toml_fail(json::invalid_type(describe(found), expected));
}

TomlRead read_toml(const TomlValue& value, std::string& out) {
    if (value.is(TomlKind::String)) {
        out = value.as_string();
        return {};
    }
    // A datetime is accepted where text is expected, as its text.
    if (value.is(TomlKind::Datetime)) {
        out = value.as_datetime().text;
        return {};
    }
    return toml_invalid_type(value, json::expected::string);
}

TomlRead read_toml(const TomlValue& value, bool& out) {
    if (!value.is(TomlKind::Boolean)) {
        return toml_invalid_type(value, json::expected::boolean);
    }
    out = value.as_boolean();
    return {};
}

TomlRead read_toml(const TomlValue& value, std::uint32_t& out) {
    if (!value.is(TomlKind::Integer)) {
        return toml_invalid_type(value, json::expected::u32);
    }
    const std::int64_t number = value.as_integer();
    // The kind is already right here, so a value out of range is an invalid value rather than an
    // invalid type: both -1 and 4294967296 fail this way.
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) {
        return toml_fail(json::invalid_value(describe(value), json::expected::u32));
    }
    out = static_cast<std::uint32_t>(number);
    return {};
}

json::Value toml_to_json(const TomlValue& value) {
    switch (value.kind()) {
        case TomlKind::String:
            return json::Value(value.as_string());
        case TomlKind::Datetime:
            return json::Value(value.as_datetime().text);
        case TomlKind::Integer:
            return json::Value(value.as_integer());
        case TomlKind::Float:
            // JSON has no NaN or infinity, so those floats become null rather than failing.
            return std::isfinite(value.as_float()) ? json::Value(value.as_float()) : json::Value();
        case TomlKind::Boolean:
            return json::Value(value.as_boolean());
        case TomlKind::Array: {
            json::Array items;
            items.reserve(value.as_array().size());
            for (const TomlValue& element : value.as_array()) {
                items.push_back(toml_to_json(element));
            }
            return json::Value(std::move(items));
        }
        case TomlKind::Table: {
            json::Object members;
            members.reserve(value.as_table().size());
            for (const TomlEntry& entry : value.as_table()) {
                // Members keep the order of the TOML table's entries.
                members.push_back(entry.key, toml_to_json(entry.value));
            }
            return json::Value(std::move(members));
        }
    }
    return json::Value();
}

// Every TOML value has a JSON form, so this read cannot fail.
TomlRead read_toml(const TomlValue& value, json::Value& out) {
    out = toml_to_json(value);
    return {};
}

}  // namespace vesk::configuration::_helpers
