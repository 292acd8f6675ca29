// The reader's message texts and the descriptions of found values that fill them. Hand-written
// readers use these so that every message reads the same.
//
//   json::invalid_type(json::describe_u64(7), "a string");  // "invalid type: integer `7`, expected
//   a string"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace vesk::json {

namespace message {
inline constexpr std::string_view trailing_characters = "trailing characters";
inline constexpr std::string_view trailing_comma = "trailing comma";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
inline constexpr std::string_view expected_value = "expected value";
inline constexpr std::string_view eof_value = "EOF while parsing a value";
inline constexpr std::string_view eof_list = "EOF while parsing a list";
inline constexpr std::string_view eof_object = "EOF while parsing an object";
inline constexpr std::string_view eof_string = "EOF while parsing a string";
inline constexpr std::string_view expected_colon = "expected `:`";
inline constexpr std::string_view expected_list_comma_or_end = "expected `,` or `]`";
inline constexpr std::string_view expected_object_comma_or_end = "expected `,` or `}`";
inline constexpr std::string_view key_must_be_string = "key must be a string";
inline constexpr std::string_view expected_ident = "expected ident";
inline constexpr std::string_view invalid_escape = "invalid escape";
inline constexpr std::string_view invalid_number = "invalid number";
inline constexpr std::string_view number_out_of_range = "number out of range";
inline constexpr std::string_view invalid_unicode = "invalid unicode code point";
inline constexpr std::string_view control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view lone_leading_surrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view unexpected_end_of_hex_escape = "unexpected end of hex escape";
}  // namespace message

// Expected texts of the value kinds.
namespace expected {
inline constexpr std::string_view string = "a string";
inline constexpr std::string_view boolean = "a boolean";
inline constexpr std::string_view u32 = "u32";
inline constexpr std::string_view u64 = "u64";
inline constexpr std::string_view i64 = "i64";
inline constexpr std::string_view f64 = "f64";
inline constexpr std::string_view sequence = "a sequence";
inline constexpr std::string_view map = "a map";
inline constexpr std::string_view unit = "unit";
}  // namespace expected

// Descriptions of a found value: "null", "boolean `true`", "integer `-1`", "floating point
// `1.5`", "string \"x\"" (the quoted form), "sequence", "map".
[[nodiscard]] std::string describe_bool(bool b);
[[nodiscard]] std::string describe_u64(std::uint64_t n);
[[nodiscard]] std::string describe_i64(std::int64_t n);
[[nodiscard]] std::string describe_f64(double d);
[[nodiscard]] std::string describe_string(std::string_view s);
[[nodiscard]] std::string describe(const Value& value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
[[nodiscard]] std::string one_of(std::span<const std::string_view> names);

[[nodiscard]] std::string invalid_type(std::string_view found, std::string_view expected);
[[nodiscard]] std::string invalid_value(std::string_view found, std::string_view expected);
[[nodiscard]] std::string invalid_length(std::size_t length, std::string_view expected);
[[nodiscard]] std::string unknown_field(std::string_view key, std::string_view expected);
[[nodiscard]] std::string unknown_variant(std::string_view name, std::string_view expected);
[[nodiscard]] std::string duplicate_field(std::string_view key);
[[nodiscard]] std::string missing_field(std::string_view key);
// "struct Name" and "struct Name with N elements" (" element" for one).
[[nodiscard]] std::string struct_text(std::string_view name);
[[nodiscard]] std::string struct_length_text(std::string_view name, std::size_t fields);

}  // namespace vesk::json
