// Parsing the project file's TOML text (TOML 1.1.0) into our tree, with a fault report that
// shows the line and a caret under the faulty spot.
//
//   auto vesk = parse_toml_key(text, "vesk");  // absent key: an empty optional
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "configuration/_helpers/toml_tree.hpp"

namespace vesk::configuration::_helpers {

// A dotted key or table header with more parts than this is refused before parsing: the
// parser descends once per part, and a hostile file could otherwise exhaust the stack.
inline constexpr std::size_t max_toml_key_parts = 64;

// Tables and arrays opened around any one spot of the document, counting each part of a dotted
// key, are limited to this many: dotted keys inside nested inline tables multiply, and the
// parser both builds and frees its tree recursively.
inline constexpr std::size_t max_toml_nesting_levels = 512;

// Arrays and tables nested deeper than this inside the value that is read are refused.
inline constexpr std::size_t max_toml_value_depth = 128;

// Parses the whole document and returns the value of its top-level `key`, converted into our
// tree; the rest of the document is checked for syntax only. A fault gives the parse report:
//   TOML parse error at line 2, column 5
//     |
//   2 | a = =
//     |     ^
//   <description>
// (every line ending in a newline).
[[nodiscard]] std::expected<std::optional<TomlValue>, std::string> parse_toml_key(
    std::string_view text, std::string_view key);

// The report frame around a description; `line` and `column` are 1-based, the column counted
// in characters.
[[nodiscard]] std::string toml_parse_report(std::string_view text, std::size_t line,
                                            std::size_t column, std::string_view description);

}  // namespace vesk::configuration::_helpers
