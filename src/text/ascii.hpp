// ASCII-only letter case: only "A" to "Z" and "a" to "z" change; every other byte, UTF-8
// sequences included, stays as it is.
//
//   if (ascii_lowercase(name).starts_with("stg_")) { ... }
#pragma once

#include <string>
#include <string_view>

namespace vesk::text {

[[nodiscard]] constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] std::string ascii_lowercase(std::string_view text);
[[nodiscard]] std::string ascii_uppercase(std::string_view text);

}  // namespace vesk::text
