#include "rules/_helpers/sql_test_policy/mirroring.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vesk::rules::_helpers::sql_test_policy {

namespace {

constexpr std::string_view unit_root_prefix = "tests/unit/";

struct RootedPath {
    Components components;
    std::size_t root_size;
};

// The path's components when the root's components lead them and are fewer; otherwise none.
std::optional<RootedPath> under_root(std::string_view path, std::string_view ownership_root) {
    Components path_components = split_components(path);
    const Components root_components = split_components(ownership_root);
    if (root_components.size() >= path_components.size() ||
        !std::equal(root_components.begin(), root_components.end(), path_components.begin())) {
        return std::nullopt;
    }
    return RootedPath{std::move(path_components), root_components.size()};
}

}  // namespace

Components split_components(std::string_view path) {
    Components components;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', start)) {
        components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    components.push_back(path.substr(start));
    return components;
}

std::optional<Components> relative_parent(std::string_view path, std::string_view ownership_root) {
    const std::optional<RootedPath> rooted = under_root(path, ownership_root);
    if (!rooted) {
        return std::nullopt;
    }
    const Components& all = rooted->components;
    return Components(all.begin() + static_cast<std::ptrdiff_t>(rooted->root_size), all.end() - 1);
}

std::optional<Components> direct_parent_components(std::string_view path,
                                                   std::string_view ownership_root) {
    std::optional<RootedPath> rooted = under_root(path, ownership_root);
    if (!rooted) {
        return std::nullopt;
    }
    rooted->components.pop_back();
    return std::move(rooted->components);
}

Components common_components(std::span<const Components> lists) {
    if (lists.empty()) {
        return {};
    }
    Components common = lists.front();
    for (const Components& list : lists.subspan(1)) {
        const auto mismatch = std::ranges::mismatch(common, list);
        common.erase(mismatch.in1, common.end());
    }
    return common;
}

std::optional<std::string> direct_expected_parent(std::span<const Components> lists) {
    const Components common = common_components(lists);
    if (common.empty()) {
        return std::nullopt;
    }
    return std::string(unit_root_prefix) + join_components(common);
}

std::string join_components(const Components& components) {
    std::string joined;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            joined.push_back('/');
        }
        joined.append(components[i]);
    }
    return joined;
}

ScopeLookup::ScopeLookup(const models::ScopeIndexFacts& index,
                         std::span<const models::SqlTestFact> blocks)
    : index_(&index) {
    // Only the names some block asks for are kept: a project lists far more resources than its
    // tests name, and a small map stays in cache while the index is scanned.
    for (const models::SqlTestFact& block : blocks) {
        switch (block.mode) {
            case models::SqlTestMode::Model:
                for (const std::string& target : block.target_model_names) {
                    models_.try_emplace(target, unresolved);
                }
                break;
            case models::SqlTestMode::Udf:
            case models::SqlTestMode::TableFn:
                for (const models::TestedResource& tested : block.tested_resources) {
                    functions_.try_emplace(tested.name, unresolved);
                }
                break;
            case models::SqlTestMode::Macro:
                for (const models::TestedResource& tested : block.tested_resources) {
                    macros_.try_emplace(tested.name, unresolved);
                }
                break;
        }
    }
    // The first entry of a name in request order wins.
    const auto resolve = [](FirstByName& wanted, std::string_view name, std::size_t at) {
        const auto found = wanted.find(name);
        if (found != wanted.end() && found->second == unresolved) {
            found->second = at;
        }
    };
    for (std::size_t i = 0; i < index.resources.size(); ++i) {
        const models::ScopeResource& resource = index.resources[i];
        if (resource.kind == models::ResourceKind::Model) {
            resolve(models_, resource.name, i);
        } else if (resource.kind == models::ResourceKind::Function) {
            resolve(functions_, resource.name, i);
        }
    }
    for (std::size_t i = 0; i < index.declarations.size(); ++i) {
        const models::ScopeDeclaration& declaration = index.declarations[i];
        if (declaration.kind == models::DeclarationKind::Macro) {
            resolve(macros_, declaration.name, i);
        }
    }
}

std::size_t ScopeLookup::first(const FirstByName& names, std::string_view name) {
    const auto found = names.find(name);
    return found == names.end() ? unresolved : found->second;
}

const models::ScopeResource* ScopeLookup::model(std::string_view name) const {
    const std::size_t at = first(models_, name);
    return at == unresolved ? nullptr : &index_->resources[at];
}

const models::ScopeResource* ScopeLookup::function(std::string_view name) const {
    const std::size_t at = first(functions_, name);
    return at == unresolved ? nullptr : &index_->resources[at];
}

const models::ScopeDeclaration* ScopeLookup::macro(std::string_view name) const {
    const std::size_t at = first(macros_, name);
    return at == unresolved ? nullptr : &index_->declarations[at];
}

std::optional<std::vector<Components>> target_parents(const ScopeLookup& lookup,
                                                      const models::SqlTestFact& block) {
    std::vector<Components> parents;
    parents.reserve(block.target_model_names.size());
    for (const std::string& target : block.target_model_names) {
        const models::ScopeResource* resource = lookup.model(target);
        if (resource == nullptr) {
            return std::nullopt;
        }
        std::optional<Components> parent =
            relative_parent(resource->path, resource->ownership_root);
        if (!parent) {
            return std::nullopt;
        }
        parents.push_back(std::move(*parent));
    }
    return parents;
}

}  // namespace vesk::rules::_helpers::sql_test_policy
