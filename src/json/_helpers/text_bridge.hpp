// Reaches the shared text helpers (quoted form, message templates, UTF-8 validation). Until the
// text component is present in this tree, small local equivalents stand in for them.
#pragma once

#include <string>
#include <string_view>

#if __has_include("text/quoted.hpp") && __has_include("text/fill.hpp") && \
                                                      __has_include("text/utf8.hpp")
#include "text/fill.hpp"
#include "text/quoted.hpp"
#include "text/utf8.hpp"

namespace vesk::json::_helpers {
using vesk::text::fill;
using vesk::text::is_valid_utf8;
using vesk::text::quoted;
}  // namespace vesk::json::_helpers

#else

#include <cstdint>
#include <type_traits>

namespace vesk::json::_helpers {

inline std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    constexpr std::string_view hex = "0123456789abcdef";
                    const auto u = static_cast<unsigned char>(c);
                    out += "\\u{";
                    if (u >= 0x10) {
                        out += hex[u >> 4];
                    }
                    out += hex[u & 0xF];
                    out += '}';
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// Copies `pattern` up to its first "{}", then `arg`, and moves `pattern` past the placeholder.
// When no "{}" is left, `arg` is dropped and `pattern` stays as it is.
inline void fill_one(std::string& out, std::string_view& pattern, std::string_view arg) {
    const std::size_t at = pattern.find("{}");
    if (at == std::string_view::npos) {
        return;
    }
    out.append(pattern.substr(0, at));
    out.append(arg);
    pattern.remove_prefix(at + 2);
}

template <class T>
std::string fill_text(const T& arg) {
    // Integers go through `std::to_string`, so a bool argument reads "1" or "0"; any other
    // argument must convert to std::string_view.
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(arg);
    } else {
        return std::string(std::string_view(arg));
    }
}

// The fold fills the placeholders left to right, one argument each, and whatever remains of the
// pattern is appended as it stands, an unfilled "{}" included. `fill("at {}:{}", 3, 7)` gives "at
// 3:7".
inline std::string fill(std::string_view pattern, const auto&... args) {
    std::string out;
    (fill_one(out, pattern, fill_text(args)), ...);
    out.append(pattern);
    return out;
}

// Accepts only well-formed UTF-8. C0, C1, F5 and above, and a stray continuation byte are refused
// as leads. After E0 the second byte must be A0–BF, which shuts out overlong forms; after ED it
// must be 80–9F, which shuts out surrogates; F0 needs 90–BF and F4 needs 80–8F, which caps code
// points at U+10FFFF.
inline bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before any byte past `n` is read.
        if (i + len > n) {
            return false;
        }
        // Only the second byte has a range narrowed by the lead; every later byte must simply be a
        // continuation byte, 80–BF.
        const auto c1 = static_cast<unsigned char>(bytes[i + 1]);
        if (c1 < lo || c1 > hi) {
            return false;
        }
        for (std::size_t k = 2; k < len; ++k) {
            const auto ck = static_cast<unsigned char>(bytes[i + k]);
            if (ck < 0x80 || ck > 0xBF) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

}  // namespace vesk::json::_helpers

#endif
