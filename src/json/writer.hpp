// Compact JSON text: no whitespace, strings with only `"`, `\` and U+0000..U+001F escaped (\b \t
// \n \f \r by name, the others as \u00xx in lower-case hex; "/" and non-ASCII as raw UTF-8),
// integers in decimal, floats as float_format.hpp lays them out. The compact form keeps each
// object's member order; the canonical form orders every object's keys by ascending bytes.
//
//   json::write_canonical(value);  // {"B":1,"a":[{"x":true,"y":null}],"b":"\t"}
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
void append_canonical(std::string& out, const Value& value);

[[nodiscard]] std::string write_compact(const Value& value);
[[nodiscard]] std::string write_canonical(const Value& value);

}  // namespace vesk::json
