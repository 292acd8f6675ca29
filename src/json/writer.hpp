// Compact JSON text: no whitespace, strings with only `"`, `\` and U+0000..U+001F escaped (\b \t
// \n \f \r by name, the others as \u00xx in lower-case hex; "/" and non-ASCII as raw UTF-8),
// integers in decimal, floats as float_format.hpp lays them out, each object's members in their
// own order. canonical.hpp writes the same text with every object's keys in ascending byte order.
//
//   json::write_compact(value);  // {"b":"\t","a":[{"y":null,"x":true}]}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace vesk::json {

// Appends `text` as a JSON string literal (with quotes).
void append_string(std::string& out, std::string_view text);
void append_u64(std::string& out, std::uint64_t n);
void append_i64(std::string& out, std::int64_t n);

void append_compact(std::string& out, const Value& value);

[[nodiscard]] std::string write_compact(const Value& value);

}  // namespace vesk::json
