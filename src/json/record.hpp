// Records: one field table per record drives its strict reader (object form, and the array form
// of its field values in declaration order), its compact writer (declared key order, an absent
// optional written as null) and its conversion to a JSON value.
//
//   struct CacheConfig { bool enabled = false; bool require_cacheable = false; };
//   struct Column {
//       std::string name;
//       std::string type;
//       std::optional<bool> nullable;
//       std::uint32_t audit_count = 0;
//   };
//   struct Config {
//       std::uint32_t version = 0;
//       std::vector<Column> columns;
//       // A defaulted field's default is the member's initial value: an absent `cache` reads
//       // {true, false}, while an absent key inside a given `cache` object reads false.
//       CacheConfig cache{.enabled = true, .require_cacheable = false};
//       std::map<std::string, json::Value> settings;
//   };
//
//   template <> struct vesk::json::Record<Column> {
//       static constexpr std::string_view name = "Column";
//       static constexpr auto fields = std::tuple{
//           json::field("name", &Column::name, json::defaulted),
//           json::field("type", &Column::type, json::defaulted, json::aliases("data_type")),
//           json::field("nullable", &Column::nullable, json::optional_defaulted),
//           json::field("audit_count", &Column::audit_count, json::defaulted),
//       };
//   };
//   template <> struct vesk::json::Record<Config> {
//       static constexpr std::string_view name = "Config";
//       static constexpr auto fields = std::tuple{
//           json::field("version", &Config::version, json::required,
//                       +[](const std::uint32_t& v) -> std::expected<void, std::string> {
//                           if (v == 2) return {};
//                           return std::unexpected("unsupported version");
//                       }),
//           json::field("columns", &Config::columns, json::required),
//           json::field("cache", &Config::cache, json::defaulted),
//           json::field("settings", &Config::settings, json::defaulted),
//       };
//   };
//   // (CacheConfig gets its own Record specialisation the same way.)
//
//   std::expected<Config, std::string> config = json::read<Config>(text);
//   std::string text = json::write_compact(*config);
//
// Presence of a field:
//   required            absent: "missing field `k`"; short array: "invalid length i, expected
//                       struct Name with N elements"; null is read by the member's codec.
//   defaulted           absent or short array keeps the member's initial value; null is read by
//                       the member's codec (a type error unless the member is optional).
//   optional            absent keeps the initial value (none); null is none through the
//                       std::optional codec; a short array fails with "invalid length".
//   optional_defaulted  absent, null or short array: none.
// A field may carry aliases (other keys for the same field), a check run right after its value is
// read (its message fails the read there), and its own codec: json::field<MyCodec>(...).
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/codec.hpp"
#include "json/errors.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace vesk::json {

enum class Presence { required, defaulted, optional, optional_defaulted };

inline constexpr Presence required = Presence::required;
inline constexpr Presence defaulted = Presence::defaulted;
inline constexpr Presence optional = Presence::optional;
inline constexpr Presence optional_defaulted = Presence::optional_defaulted;

inline constexpr std::size_t max_aliases = 4;

struct Aliases {
    std::array<std::string_view, max_aliases> names{};
    std::size_t count = 0;
};

template <class... Names>
requires(sizeof...(Names) <= max_aliases) constexpr Aliases aliases(Names... names) {
    return Aliases{{std::string_view(names)...}, sizeof...(Names)};
}

template <class M>
using Check = std::expected<void, std::string> (*)(const M&);

template <class Owner, class M, class C>
struct Field {
    using owner_type = Owner;
    using member_type = M;
    using codec = C;

    std::string_view key;
    M Owner::*member;
    Presence presence;
    Aliases alias_list{};
    Check<M> check = nullptr;

    [[nodiscard]] constexpr bool matches(std::string_view name) const {
        if (name == key) {
            return true;
        }
        for (std::size_t i = 0; i < alias_list.count; ++i) {
            if (name == alias_list.names[i]) {
                return true;
            }
        }
        return false;
    }
};

template <class Row, class Option>
constexpr void apply_field_option(Row& row, Option option) {
    if constexpr (std::is_same_v<Option, Aliases>) {
        row.alias_list = option;
    } else {
        row.check = static_cast<Check<typename Row::member_type>>(option);
    }
}

// Builds one row of a field table. Options: json::aliases(...), and a check (a function or
// capture-less lambda taking `const M&` and returning std::expected<void, std::string>).
template <class C = void, class Owner, class M, class... Options>
constexpr auto field(std::string_view key, M Owner::*member, Presence presence,
                     Options... options) {
    using FieldCodec = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
    Field<Owner, M, FieldCodec> row{key, member, presence};
    (apply_field_option(row, options), ...);
    return row;
}

// Specialise with `static constexpr std::string_view name` and `static constexpr auto fields`
// (a std::tuple of json::field rows in declaration order).
template <class T>
struct Record;

template <class T>
concept DeclaredRecord = requires {
    Record<T>::name;
    Record<T>::fields;
};

template <DeclaredRecord T>
struct Codec<T> {
    static constexpr auto& fields = Record<T>::fields;
    static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    using Indices = std::make_index_sequence<count>;

    static Status read(Reader& r, T& out) {
        auto next = r.peek_value();
        if (!next) {
            return std::unexpected(next.error());
        }
        // Nested records start over from their own defaults, never from the enclosing ones.
        out = T{};
        if (*next == '{') {
            return read_object(r, out);
        }
        if (*next == '[') {
            return read_array(r, out);
        }
        return std::unexpected(r.fail_invalid_type(struct_text(Record<T>::name)));
    }

    static void write(std::string& out, const T& value) {
        out += '{';
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (write_one<I>(out, value), ...);
        }
        (Indices{});
        out += '}';
    }

    static Value to_value(const T& value) {
        Object object;
        object.reserve(count);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (object.push_back(std::string(std::get<I>(fields).key),
                              std::remove_cvref_t<decltype(std::get<I>(fields))>::codec::to_value(
                                  value.*(std::get<I>(fields).member))),
             ...);
        }
        (Indices{});
        return Value(std::move(object));
    }

    // "`a`, `b` or ...": each field's key and aliases in ascending byte order, fields in
    // declaration order.
    static std::string expected_keys() {
        std::vector<std::string_view> names;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (add_names(names, std::get<I>(fields)), ...);
        }
        (Indices{});
        return one_of(names);
    }

  private:
    template <class F>
    static void add_names(std::vector<std::string_view>& names, const F& row) {
        std::vector<std::string_view> own{row.key};
        for (std::size_t i = 0; i < row.alias_list.count; ++i) {
            own.push_back(row.alias_list.names[i]);
        }
        std::sort(own.begin(), own.end());
        names.insert(names.end(), own.begin(), own.end());
    }

    template <std::size_t I>
    static void write_one(std::string& out, const T& value) {
        const auto& row = std::get<I>(fields);
        if constexpr (I > 0) {
            out += ',';
        }
        append_string(out, row.key);
        out += ':';
        std::remove_cvref_t<decltype(row)>::codec::write(out, value.*(row.member));
    }

    template <std::size_t I>
    static Status read_one(Reader& r, T& out) {
        const auto& row = std::get<I>(fields);
        auto& member = out.*(row.member);
        if (auto status = std::remove_cvref_t<decltype(row)>::codec::read(r, member); !status) {
            return status;
        }
        if (row.check != nullptr) {
            if (auto verdict = row.check(member); !verdict) {
                return std::unexpected(r.fail(std::move(verdict.error())));
            }
        }
        return {};
    }

    static std::size_t find_field(std::string_view key) {
        std::size_t found = count;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((std::get<I>(fields).matches(key) ? (found = I, true) : false) || ...);
        }
        (Indices{});
        return found;
    }

    static Status read_field(std::size_t index, Reader& r, T& out) {
        Status status;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((index == I ? (status = read_one<I>(r, out), true) : false) || ...);
        }
        (Indices{});
        return status;
    }

    static std::string_view key_of(std::size_t index) {
        std::string_view key;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((index == I ? (key = std::get<I>(fields).key, true) : false) || ...);
        }
        (Indices{});
        return key;
    }

    static Presence presence_of(std::size_t index) {
        Presence presence = Presence::required;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((index == I ? (presence = std::get<I>(fields).presence, true) : false) || ...);
        }
        (Indices{});
        return presence;
    }

    static Status read_object(Reader& r, T& out) {
        if (auto status = r.enter_object(); !status) {
            return status;
        }
        Status body = [&]() -> Status {
            std::bitset<count> seen;
            std::string_view key;
            while (true) {
                auto more = r.next_key(key);
                if (!more) {
                    return std::unexpected(more.error());
                }
                if (!*more) {
                    break;
                }
                const std::size_t index = find_field(key);
                if (index == count) {
                    return std::unexpected(r.fail(unknown_field(key, expected_keys())));
                }
                if (seen[index]) {
                    return std::unexpected(r.fail(duplicate_field(key_of(index))));
                }
                seen.set(index);
                if (auto status = read_field(index, r, out); !status) {
                    return status;
                }
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (!seen[i] && presence_of(i) == Presence::required) {
                    return std::unexpected(r.fail(missing_field(key_of(i))));
                }
            }
            return {};
        }();
        return r.end_object(body);
    }

    template <std::size_t I>
    static Status read_position(Reader& r, T& out) {
        auto more = r.next_element();
        if (!more) {
            return std::unexpected(more.error());
        }
        if (*more) {
            return read_one<I>(r, out);
        }
        const Presence presence = std::get<I>(fields).presence;
        if (presence == Presence::required || presence == Presence::optional) {
            return std::unexpected(
                r.fail(invalid_length(I, struct_length_text(Record<T>::name, count))));
        }
        return {};
    }

    static Status read_array(Reader& r, T& out) {
        if (auto status = r.enter_array(); !status) {
            return status;
        }
        Status body;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)(((body = read_position<I>(r, out)).has_value()) && ...);
        }
        (Indices{});
        return r.end_array(body);
    }
};

}  // namespace vesk::json
