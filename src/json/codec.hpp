// How each member kind is read, written compactly and turned into a JSON value. A codec is a
// struct with three static functions:
//   static json::Status read(json::Reader&, M& out);
//   static void write(std::string& out, const M& value);
//   static json::Value to_value(const M& value);
// Built in: std::string, bool, std::uint32_t, std::uint64_t, std::int64_t, double, json::Value,
// std::vector<X>, std::optional<X> (null is none), std::map<std::string, X> (a repeated key keeps
// the value given last); enumerations (enum.hpp) and records (record.hpp) add their own. A field
// may name another codec to read its value in its own way.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/errors.hpp"
#include "json/float_format.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace vesk::json {

// Only declared here, so a member kind with no specialization fails to compile wherever its codec
// is named.
template <class M>
struct Codec;

template <>
struct Codec<std::string> {
    static Status read(Reader& r, std::string& out) { return r.read_string(out); }
    static void write(std::string& out, const std::string& v) { append_string(out, v); }
    static Value to_value(const std::string& v) { return Value(v); }
};

template <>
struct Codec<bool> {
    static Status read(Reader& r, bool& out) { return r.read_bool(out); }
    static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
    static Value to_value(bool v) { return Value(v); }
};

template <>
struct Codec<std::uint32_t> {
    static Status read(Reader& r, std::uint32_t& out) { return r.read_u32(out); }
    static void write(std::string& out, std::uint32_t v) { append_u64(out, v); }
    // The value is widened, so in a JSON value tree it is an unsigned integer like any u64.
    static Value to_value(std::uint32_t v) { return Value(std::uint64_t{v}); }
};

template <>
struct Codec<std::uint64_t> {
    static Status read(Reader& r, std::uint64_t& out) { return r.read_u64(out); }
    static void write(std::string& out, std::uint64_t v) { append_u64(out, v); }
    static Value to_value(std::uint64_t v) { return Value(v); }
};

template <>
struct Codec<std::int64_t> {
    static Status read(Reader& r, std::int64_t& out) { return r.read_i64(out); }
    static void write(std::string& out, std::int64_t v) { append_i64(out, v); }
    static Value to_value(std::int64_t v) { return Value(v); }
};

template <>
struct Codec<double> {
    static Status read(Reader& r, double& out) { return r.read_f64(out); }
    static void write(std::string& out, double v) { append_double(out, v); }
    static Value to_value(double v) { return Value(v); }
};

template <>
struct Codec<Value> {
    static Status read(Reader& r, Value& out) { return r.read_value(out); }
    static void write(std::string& out, const Value& v) { append_compact(out, v); }
    static Value to_value(const Value& v) { return v; }
};

template <class X>
struct Codec<std::vector<X>> {
    // `out` is cleared first so that it ends up holding only the elements read here. The body runs
    // inside a lambda so that every exit, success or failure, hands its status to `end_array`,
    // whose result is what gets returned.
    static Status read(Reader& r, std::vector<X>& out) {
        out.clear();
        if (auto status = r.begin_array(expected::sequence); !status) {
            return status;
        }
        Status body = [&]() -> Status {
            while (true) {
                // Either an error, false when the array has no more elements, or true when another
                // element follows.
                auto more = r.next_element();
                if (!more) {
                    return std::unexpected(more.error());
                }
                if (!*more) {
                    return {};
                }
                // Each element is built in place and read into there, so an element that fails
                // partway stays in `out`.
                if (auto status = Codec<X>::read(r, out.emplace_back()); !status) {
                    return status;
                }
            }
        }();
        return r.end_array(body);
    }
    static void write(std::string& out, const std::vector<X>& v) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            Codec<X>::write(out, v[i]);
        }
        out += ']';
    }
    static Value to_value(const std::vector<X>& v) {
        Array array;
        array.reserve(v.size());
        for (const X& x : v) {
            array.push_back(Codec<X>::to_value(x));
        }
        return Value(std::move(array));
    }
};

template <class X>
struct Codec<std::optional<X>> {
    static Status read(Reader& r, std::optional<X>& out) {
        // Tells whether the next token is null. Null resets the optional; otherwise a default X is
        // emplaced and read into.
        auto is_null = r.read_null();
        if (!is_null) {
            return std::unexpected(is_null.error());
        }
        if (*is_null) {
            out.reset();
            return {};
        }
        return Codec<X>::read(r, out.emplace());
    }
    static void write(std::string& out, const std::optional<X>& v) {
        if (v) {
            Codec<X>::write(out, *v);
        } else {
            out += "null";
        }
    }
    static Value to_value(const std::optional<X>& v) {
        // An empty optional becomes a default-constructed Value.
        return v ? Codec<X>::to_value(*v) : Value();
    }
};

template <class X>
struct Codec<std::map<std::string, X>> {
    static Status read(Reader& r, std::map<std::string, X>& out) {
        out.clear();
        if (auto status = r.begin_object(expected::map); !status) {
            return status;
        }
        Status body = [&]() -> Status {
            std::string_view key;
            while (true) {
                auto more = r.next_key(key);
                if (!more) {
                    return std::unexpected(more.error());
                }
                if (!*more) {
                    return {};
                }
                // The key comes as a std::string_view and the map needs an owned string, so it is
                // copied before `Codec<X>::read` runs.
                std::string owned_key(key);
                // The value is read into a temporary, so a failed read adds no entry.
                // `insert_or_assign` means a repeated key keeps the value given last:
                // `{"a":1,"a":2}` reads as a→2.
                X value{};
                if (auto status = Codec<X>::read(r, value); !status) {
                    return status;
                }
                out.insert_or_assign(std::move(owned_key), std::move(value));
            }
        }();
        return r.end_object(body);
    }
    static void write(std::string& out, const std::map<std::string, X>& v) {
        out += '{';
        bool first = true;
        // A std::map iterates in ascending key order, so the written keys come out sorted.
        for (const auto& [key, value] : v) {
            if (!first) {
                out += ',';
            }
            first = false;
            append_string(out, key);
            out += ':';
            Codec<X>::write(out, value);
        }
        out += '}';
    }
    static Value to_value(const std::map<std::string, X>& v) {
        Object object;
        object.reserve(v.size());
        for (const auto& [key, value] : v) {
            // The object is filled in map order, so its members are already in ascending key
            // order.
            object.push_back(key, Codec<X>::to_value(value));
        }
        return Value(std::move(object));
    }
};

}  // namespace vesk::json
