#include "json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "json/float_format.hpp"

namespace vesk::json {

namespace {

// Escape text for each byte below 0x20; zero means the byte is copied as it is.
constexpr std::array<char, 32> short_escapes = [] {
    std::array<char, 32> t{};
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    return t;
}();

bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Writes one value; `sorted` orders object keys by bytes. Depth follows the value itself, which
// the reader never builds deeper than its nesting limit.
void append_value(std::string& out, const Value& value, bool sorted) {
    switch (value.kind()) {
        case Kind::null:
            out += "null";
            return;
        case Kind::boolean:
            out += *value.as_bool() ? "true" : "false";
            return;
        case Kind::unsigned_integer:
            append_u64(out, *value.as_u64());
            return;
        case Kind::signed_integer:
            append_i64(out, *value.as_i64());
            return;
        case Kind::floating:
            append_double(out, *value.as_f64());
            return;
        case Kind::string:
            append_string(out, *value.as_string());
            return;
        case Kind::array: {
            out += '[';
            bool first = true;
            for (const Value& element : *value.as_array()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                append_value(out, element, sorted);
            }
            out += ']';
            return;
        }
        case Kind::object: {
            const Object& object = *value.as_object();
            std::vector<const Member*> order;
            order.reserve(object.size());
            for (const Member& m : object) {
                order.push_back(&m);
            }
            if (sorted) {
                std::sort(order.begin(), order.end(),
                          [](const Member* a, const Member* b) { return a->key < b->key; });
            }
            out += '{';
            bool first = true;
            for (const Member* m : order) {
                if (!first) {
                    out += ',';
                }
                first = false;
                append_string(out, m->key);
                out += ':';
                append_value(out, m->value, sorted);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) {
            continue;
        }
        out.append(text.data() + start, i - start);
        start = i + 1;
        out += '\\';
        if (c == '"' || c == '\\') {
            out += static_cast<char>(c);
        } else if (short_escapes[c] != 0) {
            out += short_escapes[c];
        } else {
            constexpr std::string_view hex = "0123456789abcdef";
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

void append_u64(std::string& out, std::uint64_t n) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    out.append(buffer.data(), result.ptr);
}

void append_i64(std::string& out, std::int64_t n) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    out.append(buffer.data(), result.ptr);
}

void append_compact(std::string& out, const Value& value) {
    append_value(out, value, false);
}

void append_canonical(std::string& out, const Value& value) {
    append_value(out, value, true);
}

std::string write_compact(const Value& value) {
    std::string out;
    append_compact(out, value);
    return out;
}

std::string write_canonical(const Value& value) {
    std::string out;
    append_canonical(out, value);
    return out;
}

}  // namespace vesk::json
