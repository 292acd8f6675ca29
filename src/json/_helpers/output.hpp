// The JSON text of scalars and generic values, written into any byte output: a std::string, or a
// sink that streams its bytes on (a hash, say) and offers the same two calls,
// `push_back(char)` and `append(std::string_view)`.
//
//   write_string(out, "a\tb");                  // "a\tb" with the tab escaped
//   write_value(out, value, ObjectKeys::sorted);  // the canonical form of a generic value
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/_helpers/escape_scan.hpp"
#include "json/float_format.hpp"
#include "json/value.hpp"

namespace vesk::json::_helpers {

template <class Out>
void write_string(Out& out, std::string_view text) {
    // Writes the text between quotes, copying each run of bytes that needs no escape in one append
    // and putting `escape_text` in place of each byte that does. `find_escape` gives the index of
    // the next such byte at or after `start`, or `text.size()` when none is left. For "a\tb": at
    // is 1, so "a" is copied and the tab escaped; start becomes 2, at is 3, which equals the size,
    // so "b" is copied and the loop ends.
    out.push_back('"');
    std::size_t start = 0;
    while (true) {
        const std::size_t at = find_escape(text, start);
        if (at > start) {
            out.append(text.substr(start, at - start));
        }
        if (at == text.size()) {
            break;
        }
        out.append(escape_text(static_cast<unsigned char>(text[at])));
        start = at + 1;
    }
    out.push_back('"');
}

template <class Out, class N>
void write_integer(Out& out, N n) {
    static_assert(std::is_integral_v<N>);
    // 24 bytes hold any 64-bit integer (the longest, "-9223372036854775808", has 20 characters),
    // so `to_chars` always fits and its error code is not checked.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    out.append(
        std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

template <class Out>
void write_double(Out& out, double n) {
    // A std::string target has the double appended in place by `append_double`; any other sink
    // gets the text from `format_double` and appends it in one call.
    if constexpr (std::is_same_v<Out, std::string>) {
        append_double(out, n);
    } else {
        out.append(format_double(n));
    }
}

template <class Out>
void write_bool(Out& out, bool b) {
    out.append(b ? std::string_view("true") : std::string_view("false"));
}

// `as_built` keeps each object's members in stored order; `sorted` writes them by ascending key,
// at every depth, since `keys` is passed down to each nested value.
enum class ObjectKeys { as_built, sorted };

// Depth follows the value itself, which the reader never builds deeper than its nesting limit.
template <class Out>
void write_value(Out& out, const Value& value, ObjectKeys keys) {
    switch (value.kind()) {
        case Kind::null:
            out.append("null");
            return;
        case Kind::boolean:
            write_bool(out, *value.as_bool());
            return;
        case Kind::unsigned_integer:
            write_integer(out, *value.as_u64());
            return;
        case Kind::signed_integer:
            write_integer(out, *value.as_i64());
            return;
        case Kind::floating:
            write_double(out, *value.as_f64());
            return;
        case Kind::string:
            write_string(out, *value.as_string());
            return;
        case Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const Value& element : *value.as_array()) {
                if (!first) {
                    out.push_back(',');
                }
                first = false;
                write_value(out, element, keys);
            }
            out.push_back(']');
            return;
        }
        case Kind::object: {
            const std::vector<Member>& members = value.as_object()->members();
            // Puts a comma before every member but the first, then writes the key, a colon and the
            // value, with the same key order passed down.
            auto write_member = [&](const Member& m, bool first) {
                if (!first) {
                    out.push_back(',');
                }
                write_string(out, m.key);
                out.push_back(':');
                write_value(out, m.value, keys);
            };
            const auto by_key = [](const Member& a, const Member& b) { return a.key < b.key; };
            out.push_back('{');
            // When the keys are already in order, or order is not asked for, members are written
            // straight from storage with no extra allocation.
            if (keys == ObjectKeys::as_built ||
                std::is_sorted(members.begin(), members.end(), by_key)) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    write_member(members[i], i == 0);
                }
            } else {
                // Pointers are sorted, so the members are neither copied nor reordered; they stay
                // valid because `value` is const for the whole call. `std::sort` is not stable, so
                // members with equal keys keep no fixed order relative to each other.
                std::vector<const Member*> order;
                order.reserve(members.size());
                for (const Member& m : members) {
                    order.push_back(&m);
                }
                std::sort(order.begin(), order.end(),
                          [&](const Member* a, const Member* b) { return by_key(*a, *b); });
                for (std::size_t i = 0; i < order.size(); ++i) {
                    write_member(*order[i], i == 0);
                }
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace vesk::json::_helpers
