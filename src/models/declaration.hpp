// A public enum or constant declaration (`Declaration`) with its members, as the calling program
// reports it in a request's `public_enums` and `public_constants` and inside each model. Every
// key may be left out and takes its empty value. The compact text of these records feeds the
// project fingerprint, so their key order is part of the cache's identity.
//   json::append_compact(out, declaration);  // {"name":...,"members":[...],"value":null,...}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace vesk::models {

struct DeclarationMember {
    std::string name;
    // Any JSON value; an absent key reads as null.
    json::Value value;

    bool operator==(const DeclarationMember&) const = default;
};

struct Declaration {
    std::string name;
    std::string relative_path;
    std::vector<DeclarationMember> members;
    // A constant's value; null reads as not given.
    std::optional<json::Value> value;
    std::optional<std::string> value_type;
    std::optional<std::string> render_as;

    bool operator==(const Declaration&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::DeclarationMember> {
    using R = vesk::models::DeclarationMember;
    static constexpr std::string_view name = "DeclarationMember";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, defaulted),
        field("value", &R::value, defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::Declaration> {
    using R = vesk::models::Declaration;
    static constexpr std::string_view name = "Declaration";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, defaulted),
        field("relative_path", &R::relative_path, defaulted),
        field("members", &R::members, defaulted),
        field("value", &R::value, optional_defaulted),
        field("value_type", &R::value_type, optional_defaulted),
        field("render_as", &R::render_as, optional_defaulted),
    };
};
