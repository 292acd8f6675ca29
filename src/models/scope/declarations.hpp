// Declarations of the scope metadata index: the project's macros, enums and constants with
// their scope, role container, bucket and kind-specific metadata.
//   if (d.kind == DeclarationKind::Macro && d.name == wanted) use(d.path, d.ownership_root);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/enum.hpp"
#include "json/record.hpp"

namespace vesk::models {

// Each kind is written as the lowercase text paired with it in the Enum table below, not as its
// enumerator name or number.
enum class DeclarationKind { Macro, Enum, Constant };

// Written as "global", "inherited", "local" and "private"; a declaration built without setting
// scope is Global.
enum class ScopeKind { Global, Inherited, Local, Private };

// All three keys are required, so a macro's metadata always names its parameters and dependencies,
// as empty lists when there are none.
struct ScopeMacroMetadata {
    std::vector<std::string> parameters;
    std::vector<std::string> dependencies;
    std::string source_digest;

    bool operator==(const ScopeMacroMetadata&) const = default;
};

// A record with one name key, so each member is read from a record rather than from a bare string.
struct ScopeEnumMember {
    std::string name;

    bool operator==(const ScopeEnumMember&) const = default;
};

struct ScopeEnumMetadata {
    std::vector<ScopeEnumMember> members;
    std::string scalar_type;

    bool operator==(const ScopeEnumMetadata&) const = default;
};

// logical_type and nullable are required; the other three may be left out of an object, and
// nullable starts false before reading.
struct ScopeConstantMetadata {
    std::string logical_type;
    std::optional<std::string> collection_kind;
    std::optional<std::uint64_t> item_count;
    bool nullable = false;
    std::optional<std::string> render_as;

    bool operator==(const ScopeConstantMetadata&) const = default;
};

// Any combination of the three is accepted, whatever the declaration's kind.
struct ScopeDeclarationMetadata {
    // Any one of the three may be present alongside the others, with no check against the
    // declaration's kind.
    std::optional<ScopeMacroMetadata> macro;
    // The trailing underscore keeps clear of the keyword enum; the JSON key is still "enum".
    std::optional<ScopeEnumMetadata> enum_;
    std::optional<ScopeConstantMetadata> constant;

    bool operator==(const ScopeDeclarationMetadata&) const = default;
};

// The array form takes its values in the order of the Record's fields below, so reordering either
// the Record or the JSON breaks positional reading.
struct ScopeDeclaration {
    std::string identity;
    DeclarationKind kind = DeclarationKind::Macro;
    std::string name;
    std::optional<std::string> owner;
    std::string path;
    // Line and column are 64-bit and start at 0; any value is accepted.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    ScopeKind scope = ScopeKind::Global;
    // These four are optional_defaulted, but ownership_root follows them and is required, so an
    // array that stops among them is still short and the fault names ownership_root.
    std::optional<std::string> role;
    std::optional<std::string> visibility;
    std::optional<std::string> role_root;
    std::optional<std::string> bucket_path;
    // A plain required text, unlike the optional owning_path after it.
    std::string ownership_root;
    std::optional<std::string> owning_path;
    // The key itself is required, yet since every member of ScopeDeclarationMetadata may be left
    // out, an empty object or array reads as metadata with no member.
    ScopeDeclarationMetadata metadata;

    bool operator==(const ScopeDeclaration&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Enum<vesk::models::DeclarationKind> {
    using K = vesk::models::DeclarationKind;
    static constexpr std::array variants = {
        Variant{K::Macro, "macro"},
        Variant{K::Enum, "enum"},
        Variant{K::Constant, "constant"},
    };
};

template <>
struct vesk::json::Enum<vesk::models::ScopeKind> {
    using K = vesk::models::ScopeKind;
    static constexpr std::array variants = {
        Variant{K::Global, "global"},
        Variant{K::Inherited, "inherited"},
        Variant{K::Local, "local"},
        Variant{K::Private, "private"},
    };
};

// Each Record pairs a JSON key with a member and a presence rule; required keys must be given in
// both object and array form.
template <>
struct vesk::json::Record<vesk::models::ScopeMacroMetadata> {
    using R = vesk::models::ScopeMacroMetadata;
    static constexpr std::string_view name = "ScopeMacroMetadata";
    static constexpr auto fields = std::tuple{
        field("parameters", &R::parameters, required),
        field("dependencies", &R::dependencies, required),
        field("source_digest", &R::source_digest, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeEnumMember> {
    using R = vesk::models::ScopeEnumMember;
    static constexpr std::string_view name = "ScopeEnumMember";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeEnumMetadata> {
    using R = vesk::models::ScopeEnumMetadata;
    static constexpr std::string_view name = "ScopeEnumMetadata";
    static constexpr auto fields = std::tuple{
        field("members", &R::members, required),
        field("scalar_type", &R::scalar_type, required),
    };
};

// The optional values must stand in the array form too, as null when not given.
template <>
struct vesk::json::Record<vesk::models::ScopeConstantMetadata> {
    using R = vesk::models::ScopeConstantMetadata;
    static constexpr std::string_view name = "ScopeConstantMetadata";
    static constexpr auto fields = std::tuple{
        field("logical_type", &R::logical_type, required),
        field("collection_kind", &R::collection_kind, optional),
        field("item_count", &R::item_count, optional),
        field("nullable", &R::nullable, required),
        field("render_as", &R::render_as, optional),
    };
};

// Every member may be left out, so even the empty array reads (as metadata with no member).
template <>
struct vesk::json::Record<vesk::models::ScopeDeclarationMetadata> {
    using R = vesk::models::ScopeDeclarationMetadata;
    static constexpr std::string_view name = "ScopeDeclarationMetadata";
    static constexpr auto fields = std::tuple{
        field("macro", &R::macro, optional_defaulted),
        field("enum", &R::enum_, optional_defaulted),
        field("constant", &R::constant, optional_defaulted),
    };
};

// `owner` and `owning_path` must stand in the array form (null allowed), while the four
// container texts may be cut off: a short array names the first value it cannot do without.
template <>
struct vesk::json::Record<vesk::models::ScopeDeclaration> {
    using R = vesk::models::ScopeDeclaration;
    static constexpr std::string_view name = "ScopeDeclaration";
    // The fourteen keys after identity follow the struct's member order, which is also the
    // position order of the array form.
    static constexpr auto fields = std::tuple{
        field("identity", &R::identity, required),
        field("kind", &R::kind, required),
        field("name", &R::name, required),
        field("owner", &R::owner, optional),
        field("path", &R::path, required),
        field("line", &R::line, required),
        field("column", &R::column, required),
        field("scope", &R::scope, required),
        field("role", &R::role, optional_defaulted),
        field("visibility", &R::visibility, optional_defaulted),
        field("role_root", &R::role_root, optional_defaulted),
        field("bucket_path", &R::bucket_path, optional_defaulted),
        field("ownership_root", &R::ownership_root, required),
        field("owning_path", &R::owning_path, optional),
        field("metadata", &R::metadata, required),
    };
};
