// Enumerations: declared once with their names, read from a string naming a variant or from an
// object whose only key names one with the value null, written as the name string.
//
//   enum class ResourceKind { model, test };
//   template <> struct vesk::json::Enum<ResourceKind> {
//       static constexpr std::array variants = {json::Variant{ResourceKind::model, "model"},
//                                               json::Variant{ResourceKind::test, "test"}};
//   };
//   json::to_text(ResourceKind::test);                 // "test"
//   json::parse_enum<ResourceKind>("model");           // ResourceKind::model
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "json/codec.hpp"

namespace vesk::json {

template <class E>
struct Variant {
    E value;
    std::string_view name;
};

// Specialise with `static constexpr std::array variants` of Variant<E>, in declared order.
template <class E>
struct Enum;

template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires {
    Enum<E>::variants;
};

namespace _helpers {
template <class E>
constexpr auto variant_names() {
    constexpr auto& variants = Enum<E>::variants;
    std::array<std::string_view, variants.size()> names{};
    for (std::size_t i = 0; i < variants.size(); ++i) {
        names[i] = variants[i].name;
    }
    return names;
}
template <class E>
inline constexpr auto variant_names_v = variant_names<E>();
}  // namespace _helpers

template <DeclaredEnum E>
[[nodiscard]] constexpr std::string_view to_text(E value) {
    for (const auto& variant : Enum<E>::variants) {
        if (variant.value == value) {
            return variant.name;
        }
    }
    return {};
}

template <DeclaredEnum E>
[[nodiscard]] constexpr std::optional<E> parse_enum(std::string_view name) {
    for (const auto& variant : Enum<E>::variants) {
        if (variant.name == name) {
            return variant.value;
        }
    }
    return std::nullopt;
}

template <DeclaredEnum E>
struct Codec<E> {
    static Status read(Reader& r, E& out) {
        auto index = r.read_variant(_helpers::variant_names_v<E>);
        if (!index) {
            return std::unexpected(index.error());
        }
        out = Enum<E>::variants[*index].value;
        return {};
    }
    static void write(std::string& out, E v) { append_string(out, to_text(v)); }
    static Value to_value(E v) { return Value(to_text(v)); }
};

}  // namespace vesk::json
