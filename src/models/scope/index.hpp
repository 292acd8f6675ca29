// The scope metadata index that every evaluation request carries under `scope_index`: ownership
// roots, resources, declarations, their relations, diagnostics and completeness flags. It is
// read strictly once per request and is read-only afterwards; it has no writer and no queries
// of its own (the rules walk `resources` and `declarations` in list order).
//   std::expected<ScopeIndexFacts, std::string> index = read_scope_index(text);
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"

#include "models/scope/declarations.hpp"
#include "models/scope/diagnostics.hpp"
#include "models/scope/relations.hpp"
#include "models/scope/resources.hpp"

namespace vesk::models {

// The only schema version of the index this engine understands.
inline constexpr std::uint32_t scope_index_schema_version = 2;

struct ScopeCompleteness {
    bool discovery = false;
    bool static_visibility = false;
    bool runtime_usage = false;
    bool relationships = false;
    bool placement = false;
    bool promotion_impact = false;

    bool operator==(const ScopeCompleteness&) const = default;
};

// A default-constructed index is the one a request without `scope_index` carries: the current
// schema version, every list empty, nothing complete. A given index never falls back to it.
struct ScopeIndexFacts {
    std::uint32_t schema_version = scope_index_schema_version;
    std::vector<ScopeOwnershipRoot> ownership_roots;
    std::vector<ScopeResource> resources;
    std::vector<ScopeDeclaration> declarations;
    std::vector<ScopeUsage> usages;
    std::vector<ScopeGrant> grants;
    std::vector<ScopeVisibility> visibility;
    std::vector<ScopeInaccessible> inaccessible;
    std::vector<ScopeDiagnostic> diagnostics;
    bool complete = false;
    ScopeCompleteness completeness;

    bool operator==(const ScopeIndexFacts&) const = default;
};

// The calling program and the engine must agree on the index's layout, so any other version
// stops the read at once, before a later key of the index is looked at.
[[nodiscard]] std::expected<void, std::string> check_scope_index_schema_version(
    const std::uint32_t& version);

// Reads one whole JSON document holding an index; the message of a fault ends with its position.
[[nodiscard]] std::expected<ScopeIndexFacts, std::string> read_scope_index(std::string_view text);

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::ScopeCompleteness> {
    using R = vesk::models::ScopeCompleteness;
    static constexpr std::string_view name = "ScopeCompleteness";
    static constexpr auto fields = std::tuple{
        field("discovery", &R::discovery, required),
        field("static_visibility", &R::static_visibility, required),
        field("runtime_usage", &R::runtime_usage, required),
        field("relationships", &R::relationships, required),
        field("placement", &R::placement, required),
        field("promotion_impact", &R::promotion_impact, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeIndexFacts> {
    using R = vesk::models::ScopeIndexFacts;
    static constexpr std::string_view name = "ScopeIndexFacts";
    static constexpr auto fields = std::tuple{
        field("schema_version", &R::schema_version, required,
              &vesk::models::check_scope_index_schema_version),
        field("ownership_roots", &R::ownership_roots, required),
        field("resources", &R::resources, required),
        field("declarations", &R::declarations, required),
        field("usages", &R::usages, required),
        field("grants", &R::grants, required),
        field("visibility", &R::visibility, required),
        field("inaccessible", &R::inaccessible, required),
        field("diagnostics", &R::diagnostics, required),
        field("complete", &R::complete, required),
        field("completeness", &R::completeness, required),
    };
};
