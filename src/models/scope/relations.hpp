// Relation entries of the scope metadata index: which resource uses, is granted, can see or
// cannot reach which declaration. They are read for their form and never consulted.
//   for (const ScopeUsage& u : index.usages) ...
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/enum.hpp"
#include "json/record.hpp"

namespace vesk::models {

// Written as "runtime", "generated" and "declaration_dependency"; the CamelCase enumerator becomes
// snake_case text through the table below.
enum class UsageKind { Runtime, Generated, DeclarationDependency };

// With a single kind every grant reads as ExpectedModel, yet the kind key is still required on
// each grant.
enum class GrantKind { ExpectedModel };

// Five reasons, written in snake_case; Global and ExpectedModel share their texts with other
// enums, but each type has its own table, so the same text maps to a different type.
enum class VisibilityReason { Global, InheritedAncestor, LocalOwner, PrivateOwner, ExpectedModel };

// Six reasons why a resource cannot reach a declaration; private_owner is also a VisibilityReason
// text, and the two are kept apart only by the type being read.
enum class InaccessibleReason {
    LocalBoundary,
    SiblingScope,
    DescendantScope,
    UnrelatedScope,
    PrivateOwner,
    UnsupportedResourceKind,
};

// consumer and declaration are plain texts, and nothing here ties them to an entry of resources or
// declarations; through and enum_member may be left out.
struct ScopeUsage {
    std::string consumer;
    std::string declaration;
    UsageKind kind = UsageKind::Runtime;
    std::optional<std::string> through;
    std::optional<std::string> enum_member;

    bool operator==(const ScopeUsage&) const = default;
};

// Unlike usage and visibility entries, a grant's through is a required text, not an optional one.
struct ScopeGrant {
    std::string resource;
    std::string declaration;
    std::string through;
    GrantKind kind = GrantKind::ExpectedModel;

    bool operator==(const ScopeGrant&) const = default;
};

// A visibility entry built without setting reason is Global; through may be left out.
struct ScopeVisibility {
    std::string resource;
    std::string declaration;
    VisibilityReason reason = VisibilityReason::Global;
    std::optional<std::string> through;

    bool operator==(const ScopeVisibility&) const = default;
};

// The only relation entry without a through key; all three keys are required.
struct ScopeInaccessible {
    std::string resource;
    std::string declaration;
    InaccessibleReason reason = InaccessibleReason::LocalBoundary;

    bool operator==(const ScopeInaccessible&) const = default;
};

}  // namespace vesk::models

// Each table pairs every enumerator with one text; two enumerators must never share a text within
// one table.
template <>
struct vesk::json::Enum<vesk::models::UsageKind> {
    using K = vesk::models::UsageKind;
    static constexpr std::array variants = {
        Variant{K::Runtime, "runtime"},
        Variant{K::Generated, "generated"},
        Variant{K::DeclarationDependency, "declaration_dependency"},
    };
};

template <>
struct vesk::json::Enum<vesk::models::GrantKind> {
    using K = vesk::models::GrantKind;
    static constexpr std::array variants = {
        Variant{K::ExpectedModel, "expected_model"},
    };
};

template <>
struct vesk::json::Enum<vesk::models::VisibilityReason> {
    using K = vesk::models::VisibilityReason;
    static constexpr std::array variants = {
        Variant{K::Global, "global"},
        Variant{K::InheritedAncestor, "inherited_ancestor"},
        Variant{K::LocalOwner, "local_owner"},
        Variant{K::PrivateOwner, "private_owner"},
        Variant{K::ExpectedModel, "expected_model"},
    };
};

template <>
struct vesk::json::Enum<vesk::models::InaccessibleReason> {
    using K = vesk::models::InaccessibleReason;
    static constexpr std::array variants = {
        Variant{K::LocalBoundary, "local_boundary"},
        Variant{K::SiblingScope, "sibling_scope"},
        Variant{K::DescendantScope, "descendant_scope"},
        Variant{K::UnrelatedScope, "unrelated_scope"},
        Variant{K::PrivateOwner, "private_owner"},
        Variant{K::UnsupportedResourceKind, "unsupported_resource_kind"},
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeUsage> {
    using R = vesk::models::ScopeUsage;
    static constexpr std::string_view name = "ScopeUsage";
    // Keys follow the struct's member order: three required, then two optional.
    static constexpr auto fields = std::tuple{
        field("consumer", &R::consumer, required),
        field("declaration", &R::declaration, required),
        field("kind", &R::kind, required),
        field("through", &R::through, optional),
        field("enum_member", &R::enum_member, optional),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeGrant> {
    using R = vesk::models::ScopeGrant;
    static constexpr std::string_view name = "ScopeGrant";
    // All four keys are required, with through before kind.
    static constexpr auto fields = std::tuple{
        field("resource", &R::resource, required),
        field("declaration", &R::declaration, required),
        field("through", &R::through, required),
        field("kind", &R::kind, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeVisibility> {
    using R = vesk::models::ScopeVisibility;
    static constexpr std::string_view name = "ScopeVisibility";
    // resource, declaration and reason are required; through is optional.
    static constexpr auto fields = std::tuple{
        field("resource", &R::resource, required),
        field("declaration", &R::declaration, required),
        field("reason", &R::reason, required),
        field("through", &R::through, optional),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeInaccessible> {
    using R = vesk::models::ScopeInaccessible;
    static constexpr std::string_view name = "ScopeInaccessible";
    static constexpr auto fields = std::tuple{
        field("resource", &R::resource, required),
        field("declaration", &R::declaration, required),
        field("reason", &R::reason, required),
    };
};
