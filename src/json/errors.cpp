/*
 * Builds the reader's fault texts. describe and its helpers for each kind turn a found value into
 * a phrase such as integer `7`, or string plus its quoted form. one_of joins expected names, and
 * the remaining functions slot these phrases into fixed templates through fill. Integers go
 * through the writer's append functions and floats through format_double, so a described number
 * reads as it would be written.
 */
#include "json/errors.hpp"

#include "json/float_format.hpp"
#include "json/writer.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::json {

using text::fill;

std::string describe_bool(bool b) {
    return b ? "boolean `true`" : "boolean `false`";
}

std::string describe_u64(std::uint64_t n) {
    std::string out = "integer `";
    append_u64(out, n);
    out += '`';
    return out;
}

std::string describe_i64(std::int64_t n) {
    std::string out = "integer `";
    append_i64(out, n);
    out += '`';
    return out;
}

std::string describe_f64(double d) {
    return fill("floating point `{}`", format_double(d));
}

std::string describe_string(std::string_view s) {
    return "string " + text::quoted(s);
}

std::string describe(const Value& value) {
    switch (value.kind()) {
        case Kind::null:
            return "null";
        case Kind::boolean:
            return describe_bool(*value.as_bool());
        case Kind::unsigned_integer:
            return describe_u64(*value.as_u64());
        case Kind::signed_integer:
            return describe_i64(*value.as_i64());
        case Kind::floating:
            return describe_f64(*value.as_f64());
        case Kind::string:
            return describe_string(*value.as_string());
        case Kind::array:
            return "sequence";
        case Kind::object:
            return "map";
    }
    // Fallback after the switch, for a kind value that no case above matched; it describes the
    // value as null.
    return "null";
}

std::string one_of(std::span<const std::string_view> names) {
    std::string out;
    // An empty span appends nothing and gives an empty string, and only lists longer than two get
    // the one-of prefix.
    if (names.size() > 2) {
        out += "one of ";
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // The separator depends on the total size. Two names join with or, while three or more
            // use commas throughout with no final or, e.g. {a,b,c} gives one of `a`, `b`, `c`.
            out += names.size() == 2 ? " or " : ", ";
        }
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fill("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return fill("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fill("invalid length {}, expected {}", length, expected);
}

std::string unknown_field(std::string_view key, std::string_view expected) {
    return fill("unknown field `{}`, expected {}", key, expected);
}

std::string unknown_variant(std::string_view name, std::string_view expected) {
    return fill("unknown variant `{}`, expected {}", name, expected);
}

std::string duplicate_field(std::string_view key) {
    return fill("duplicate field `{}`", key);
}

std::string missing_field(std::string_view key) {
    return fill("missing field `{}`", key);
}

std::string struct_text(std::string_view name) {
    return fill("struct {}", name);
}

std::string struct_length_text(std::string_view name, std::size_t fields) {
    // The singular template is chosen only for exactly one field, so zero fields read struct X
    // with 0 elements.
    return fill(fields == 1 ? "struct {} with {} element" : "struct {} with {} elements", name,
                fields);
}

}  // namespace vesk::json
