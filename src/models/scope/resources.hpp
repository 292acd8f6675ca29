// Ownership roots and resources of the scope metadata index: what the calling program found in
// the project (models, tests, scenarios, hooks, functions, audits, sources) and where it lies.
//   for (const ScopeResource& r : index.resources) if (r.kind == ResourceKind::Function) ...
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/enum.hpp"
#include "json/record.hpp"

namespace vesk::models {

// Seven kinds, each written as its lowercase name; the same enum types both a resource and an
// ownership root.
enum class ResourceKind { Model, Test, Scenario, Hook, Function, Audit, Source };

// resource_kind may be left out of an object and then stays empty; no check ties it to the kinds
// of resources under this path.
struct ScopeOwnershipRoot {
    std::string path;
    std::optional<ResourceKind> resource_kind;

    bool operator==(const ScopeOwnershipRoot&) const = default;
};

// kind starts as Model but is a required key; ownership_root is a plain text, with no check that
// it matches a path in ownership_roots.
struct ScopeResource {
    std::string identity;
    ResourceKind kind = ResourceKind::Model;
    std::string name;
    std::string path;
    std::string ownership_root;
    std::optional<ResourceKind> ownership_root_kind;

    bool operator==(const ScopeResource&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Enum<vesk::models::ResourceKind> {
    using K = vesk::models::ResourceKind;
    // Texts are the lowercase enumerator names, so "function" reads as Function.
    static constexpr std::array variants = {
        Variant{K::Model, "model"},       Variant{K::Test, "test"},
        Variant{K::Scenario, "scenario"}, Variant{K::Hook, "hook"},
        Variant{K::Function, "function"}, Variant{K::Audit, "audit"},
        Variant{K::Source, "source"},
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeOwnershipRoot> {
    using R = vesk::models::ScopeOwnershipRoot;
    static constexpr std::string_view name = "ScopeOwnershipRoot";
    static constexpr auto fields = std::tuple{
        field("path", &R::path, required),
        field("resource_kind", &R::resource_kind, optional),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeResource> {
    using R = vesk::models::ScopeResource;
    static constexpr std::string_view name = "ScopeResource";
    // Five required keys in member order, with the optional ownership_root_kind last.
    static constexpr auto fields = std::tuple{
        field("identity", &R::identity, required),
        field("kind", &R::kind, required),
        field("name", &R::name, required),
        field("path", &R::path, required),
        field("ownership_root", &R::ownership_root, required),
        field("ownership_root_kind", &R::ownership_root_kind, optional),
    };
};
