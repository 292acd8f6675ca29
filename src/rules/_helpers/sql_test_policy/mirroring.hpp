// Where a unit test is expected to live: the directories of the models, functions and macros it
// tests, taken apart into path components ("/" only; nothing trimmed or normalised), and the
// look-ups from a tested name to the first resource or declaration of that name in the scope
// metadata index.
//
//   ScopeLookup lookup(request.scope_index);
//   auto parents = target_parents(lookup, block);          // model tests
//   auto expected = direct_expected_parent(lists);         // function and macro tests
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/scope/index.hpp"
#include "models/sql_test_facts.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

// Path components, viewing into the request's texts.
using Components = std::vector<std::string_view>;

// The path split on every "/": "a//b" gives "a", "", "b"; the empty path gives one empty component.
[[nodiscard]] Components split_components(std::string_view path);

// The components strictly between the root and the file name (possibly none), or none when the
// root does not lead the path with fewer components than the path has. A root "models/" has an
// empty second component, so it leads "models//a.sql" but not "models/a.sql".
[[nodiscard]] std::optional<Components> relative_parent(std::string_view path,
                                                        std::string_view ownership_root);

// Under the same condition, every component of the path but the file name, the root's kept.
[[nodiscard]] std::optional<Components> direct_parent_components(std::string_view path,
                                                                 std::string_view ownership_root);

// The longest run of leading components equal in every list; empty for no list.
[[nodiscard]] Components common_components(std::span<const Components> lists);

// "tests/unit/" and the common components joined with "/", or none when there are none.
[[nodiscard]] std::optional<std::string> direct_expected_parent(std::span<const Components> lists);

// The components joined with "/".
[[nodiscard]] std::string join_components(const Components& components);

// The first model resource, function resource and macro declaration of each name, in request
// order. The maps view the index's names, so the index must outlive the lookup.
class ScopeLookup {
  public:
    explicit ScopeLookup(const models::ScopeIndexFacts& index);

    [[nodiscard]] const models::ScopeResource* model(std::string_view name) const;
    [[nodiscard]] const models::ScopeResource* function(std::string_view name) const;
    [[nodiscard]] const models::ScopeDeclaration* macro(std::string_view name) const;

  private:
    using FirstByName = std::unordered_map<std::string_view, std::size_t>;

    const models::ScopeIndexFacts* index_;
    FirstByName models_;
    FirstByName functions_;
    FirstByName macros_;
};

// The relative parents of a model test's target models, in target order; none when a target has
// no model resource or lies outside its ownership root. Empty when the test names no target.
[[nodiscard]] std::optional<std::vector<Components>> target_parents(
    const ScopeLookup& lookup, const models::SqlTestFact& block);

}  // namespace vesk::rules::_helpers::sql_test_policy
