/*
 * Splits slash-separated paths into component views, places them under an ownership root, and
 * derives the directories a unit test is expected to mirror. For model targets these are the
 * relative parents; for other targets they are a common prefix joined under "tests/unit/".
 * ScopeLookup indexes the scope metadata by name once, so target_parents can resolve each target
 * with one hash look-up. The components it yields view the index's path strings, so the index must
 * stay alive while they are used.
 */
#include "rules/_helpers/sql_test_policy/mirroring.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vesk::rules::_helpers::sql_test_policy {

namespace {

constexpr std::string_view unit_root_prefix = "tests/unit/";

// Keeps the whole split path together with how many leading components belong to the root, so
// callers can cut off either the root or the file name.
struct RootedPath {
    Components components;
    std::size_t root_size;
};

// The path's components when the root's components lead them and are fewer; otherwise none.
std::optional<RootedPath> under_root(std::string_view path, std::string_view ownership_root) {
    Components path_components = split_components(path);
    const Components root_components = split_components(ownership_root);
    // Requiring strictly more path components than root components leaves at least the file name
    // after the root, so callers can drop the last component. For example, root "models" (one
    // component) with "models/a.sql" (two) passes, but with "models" alone it does not.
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
    // Each slash closes one component, and the remainder after the last slash is always pushed, so
    // n slashes give n+1 components: "a/b/" gives "a", "b" and "".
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
    // Drops the root's components from the front and the file name from the back. With root
    // "models" and "models/sales/daily.sql" this leaves ["sales"]. under_root's size check keeps
    // the range from inverting.
    return Components(all.begin() + static_cast<std::ptrdiff_t>(rooted->root_size), all.end() - 1);
}

std::optional<Components> direct_parent_components(std::string_view path,
                                                   std::string_view ownership_root) {
    std::optional<RootedPath> rooted = under_root(path, ownership_root);
    if (!rooted) {
        return std::nullopt;
    }
    // Only the file name is removed and the root stays, so "models/sales/daily.sql" under "models"
    // gives ["models", "sales"].
    rooted->components.pop_back();
    return std::move(rooted->components);
}

Components common_components(std::span<const Components> lists) {
    if (lists.empty()) {
        return {};
    }
    Components common = lists.front();
    // Each further list trims common at the first position where they differ, or at the shorter
    // length. For example, [a,b,c] and [a,b,d] leave [a,b], while a list that differs at its first
    // component empties the result.
    for (const Components& list : lists.subspan(1)) {
        const auto mismatch = std::ranges::mismatch(common, list);
        common.erase(mismatch.in1, common.end());
    }
    return common;
}

std::optional<std::string> direct_expected_parent(std::span<const Components> lists) {
    const Components common = common_components(lists);
    // An empty common prefix yields no expected parent rather than the bare "tests/unit/" root.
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

ScopeLookup::ScopeLookup(const models::ScopeIndexFacts& index) : index_(&index) {
    // Sized up front: growing a map of 100,000 names rehashes it over and over.
    const auto models_in_index = std::ranges::count(index.resources, models::ResourceKind::Model,
                                                    &models::ScopeResource::kind);
    models_.reserve(static_cast<std::size_t>(models_in_index));
    // All non-model resources are reserved for the function map; since only some of them may be
    // functions, this can over-reserve but never under-reserves.
    functions_.reserve(index.resources.size() - static_cast<std::size_t>(models_in_index));
    macros_.reserve(index.declarations.size());
    // try_emplace keeps the first index of a name: the first entry in request order wins.
    for (std::size_t i = 0; i < index.resources.size(); ++i) {
        const models::ScopeResource& resource = index.resources[i];
        if (resource.kind == models::ResourceKind::Model) {
            models_.try_emplace(resource.name, i);
        } else if (resource.kind == models::ResourceKind::Function) {
            functions_.try_emplace(resource.name, i);
        }
    }
    for (std::size_t i = 0; i < index.declarations.size(); ++i) {
        const models::ScopeDeclaration& declaration = index.declarations[i];
        if (declaration.kind == models::DeclarationKind::Macro) {
            macros_.try_emplace(declaration.name, i);
        }
    }
}

const models::ScopeResource* ScopeLookup::model(std::string_view name) const {
    const auto found = models_.find(name);
    // The stored position indexes back into the index's vector, so the pointer lives as long as
    // the index; an unknown name gives null.
    return found == models_.end() ? nullptr : &index_->resources[found->second];
}

const models::ScopeResource* ScopeLookup::function(std::string_view name) const {
    const auto found = functions_.find(name);
    return found == functions_.end() ? nullptr : &index_->resources[found->second];
}

const models::ScopeDeclaration* ScopeLookup::macro(std::string_view name) const {
    const auto found = macros_.find(name);
    return found == macros_.end() ? nullptr : &index_->declarations[found->second];
}

std::optional<std::vector<Components>> target_parents(const ScopeLookup& lookup,
                                                      const models::SqlTestFact& block) {
    std::vector<Components> parents;
    parents.reserve(block.target_model_names.size());
    // One unresolved target, or one lying outside its ownership root, discards the whole result,
    // so a block gets parents for all its targets or none. A block with no targets gets an empty
    // vector.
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
