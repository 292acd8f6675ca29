// The canonical JSON text of a value: the compact text (writer.hpp) with the keys of every
// object, at every depth, in ascending byte order. Records are written straight from their field
// tables, their keys sorted once at compile time, and generic values sort their objects' keys as
// they go, so no JSON value tree is built on the way. The text goes into a std::string or into
// any sink with `push_back(char)` and `append(std::string_view)`, a streaming hash for example.
//
//   json::write_canonical(json::Object{{"b", 1}, {"a", "\t"}});  // {"a":"\t","b":1}
//   json::append_canonical(sink, model);  // every record, enumeration and container that the
//                                         // JSON layer writes, json::Value included
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/_helpers/output.hpp"
#include "json/codec.hpp"
#include "json/enum.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace vesk::json {

template <class Out, class T>
void append_canonical(Out& out, const T& value);

namespace _helpers {

template <class T>
struct CanonicalShape {
    static constexpr bool sequence = false;
    static constexpr bool optional = false;
    static constexpr bool text_map = false;
};
template <class X>
struct CanonicalShape<std::vector<X>> : CanonicalShape<void> {
    static constexpr bool sequence = true;
};
template <class X, std::size_t N>
struct CanonicalShape<std::span<X, N>> : CanonicalShape<void> {
    static constexpr bool sequence = true;
};
template <class X>
struct CanonicalShape<std::optional<X>> : CanonicalShape<void> {
    static constexpr bool optional = true;
};
// A std::map with the default order already holds its keys in ascending byte order, since text
// comparison treats bytes as unsigned.
template <class X>
struct CanonicalShape<std::map<std::string, X>> : CanonicalShape<void> {
    static constexpr bool text_map = true;
};

template <class T>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(Record<T>::fields)>>;

// The positions of a record's fields in ascending byte order of their keys.
template <class T>
constexpr std::array<std::size_t, field_count<T>> canonical_field_order() {
    constexpr std::size_t count = field_count<T>;
    const auto keys = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<std::string_view, count>{std::get<I>(Record<T>::fields).key...};
    }
    (std::make_index_sequence<count>{});
    std::array<std::size_t, count> order{};
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = i;
        for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    return order;
}

// Record keys are written as they are, so none may need escaping.
template <class T>
constexpr bool plain_field_keys() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        const auto plain = [](std::string_view key) {
            for (const char c : key) {
                if (needs_escape(static_cast<unsigned char>(c))) {
                    return false;
                }
            }
            return true;
        };
        return (plain(std::get<I>(Record<T>::fields).key) && ...);
    }
    (std::make_index_sequence<field_count<T>>{});
}

// A field written by its own codec: that codec's canonical writer when it has one, otherwise
// the canonical text of the JSON value it turns the member into.
template <class Out, class Row, class M>
void write_canonical_field_value(Out& out, const M& member) {
    using FieldCodec = typename Row::codec;
    if constexpr (std::is_same_v<FieldCodec, Codec<M>>) {
        append_canonical(out, member);
    } else if constexpr (requires { FieldCodec::write_canonical(out, member); }) {
        FieldCodec::write_canonical(out, member);
    } else {
        write_value(out, FieldCodec::to_value(member), ObjectKeys::sorted);
    }
}

template <class Out, class T, std::size_t Field, std::size_t Position>
void write_canonical_field(Out& out, const T& value) {
    const auto& row = std::get<Field>(Record<T>::fields);
    out.append(Position == 0 ? std::string_view("{\"") : std::string_view(",\""));
    out.append(row.key);
    out.append("\":");
    write_canonical_field_value<Out, std::remove_cvref_t<decltype(row)>>(out, value.*(row.member));
}

template <class Out, class T>
void write_canonical_record(Out& out, const T& value) {
    static_assert(plain_field_keys<T>(), "record keys are written without escaping");
    static constexpr auto order = canonical_field_order<T>();
    if constexpr (order.empty()) {
        out.append("{}");
    } else {
        [&]<std::size_t... J>(std::index_sequence<J...>) {
            (write_canonical_field<Out, T, order[J], J>(out, value), ...);
        }
        (std::make_index_sequence<order.size()>{});
        out.push_back('}');
    }
}

}  // namespace _helpers

template <class Out, class T>
void append_canonical(Out& out, const T& value) {
    using Shape = _helpers::CanonicalShape<T>;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        _helpers::write_string(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        _helpers::write_bool(out, value);
    } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> ||
                         std::is_same_v<T, std::int64_t>) {
        _helpers::write_integer(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        _helpers::write_double(out, value);
    } else if constexpr (std::is_same_v<T, Value>) {
        _helpers::write_value(out, value, _helpers::ObjectKeys::sorted);
    } else if constexpr (DeclaredEnum<T>) {
        _helpers::write_string(out, to_text(value));
    } else if constexpr (DeclaredRecord<T>) {
        _helpers::write_canonical_record(out, value);
    } else if constexpr (Shape::sequence) {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            append_canonical(out, element);
        }
        out.push_back(']');
    } else if constexpr (Shape::optional) {
        if (value) {
            append_canonical(out, *value);
        } else {
            out.append("null");
        }
    } else if constexpr (Shape::text_map) {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, element] : value) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            _helpers::write_string(out, key);
            out.push_back(':');
            append_canonical(out, element);
        }
        out.push_back('}');
    } else {
        // Any other kind with a codec of its own goes through the JSON value it becomes.
        _helpers::write_value(out, Codec<T>::to_value(value), _helpers::ObjectKeys::sorted);
    }
}

template <class T>
[[nodiscard]] std::string write_canonical(const T& value) {
    std::string out;
    append_canonical(out, value);
    return out;
}

}  // namespace vesk::json
