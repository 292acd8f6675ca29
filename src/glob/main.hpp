// The glob matcher: parse a path pattern under one of two option sets, compile patterns into
// a set, and test a path against the set. Matching runs in time proportional to the path
// length times the size of the set, whatever the pattern (no backtracking).
//
//   auto set = glob::GlobSet::compile(patterns, glob::Options::defaults());
//   if (set && set->is_match(model.relative_path)) { ... }
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glob/_helpers/automaton.hpp"
#include "glob/errors.hpp"
#include "glob/models.hpp"

namespace vesk::glob {

// Parses one pattern. The whole path must match the pattern, byte for byte.
[[nodiscard]] std::expected<Pattern, GlobError> parse(std::string_view pattern,
                                                      const Options& options);

// A set of patterns compiled into one automaton; a path matches the set when it matches any
// of its patterns. An empty set matches nothing.
class GlobSet {
  public:
    GlobSet() = default;

    // Parses every pattern with `options`; the first parse error is returned.
    [[nodiscard]] static std::expected<GlobSet, GlobError> compile(
        std::span<const std::string> patterns, const Options& options);

    // Builds a set from patterns already parsed (each with its own options).
    [[nodiscard]] static GlobSet build(std::span<const Pattern> patterns);

    [[nodiscard]] bool is_match(std::string_view path) const;

    // The number of patterns in the set.
    [[nodiscard]] std::size_t size() const { return automaton_.pattern_count; }

  private:
    explicit GlobSet(_helpers::Automaton automaton) : automaton_(std::move(automaton)) {}

    _helpers::Automaton automaton_;
};

}  // namespace vesk::glob
