// The directories on one way down from a root directory, each opened by its name inside the one
// above it. A name inside the deepest one then reaches the system on its own: only its own links
// are followed, however many links the way down went through, where a path naming it would have
// to resolve them all again (and fails with ELOOP past the system's limit of 40).
//
//   DirectoryTrail trail(std::move(*root));
//   if (auto entered = trail.enter("models"); !entered) return entered.error();
//   auto listed = trail.list_deepest();  // or trail.deepest().value()->status("a.sql"), ...
//   trail.leave();
//
// The trail holds few descriptors however deep it goes: the root, every 32nd level and the 16
// deepest levels keep theirs. A level that let its descriptor go is opened again, by name from
// the nearest level above that kept one, when it is the deepest again.
//
// A process near its limit of open descriptors can still walk: when the trail, or a listing or
// a file it opens, finds no descriptor left (EMFILE, ENFILE), the trail closes every level but
// the root and the deepest, tries once more, and from then on keeps fewer levels: a handful,
// spaced so that opening a level again stays a short walk (the deepest multiple of 8, of 64 and
// of 512 levels above it, then of 16 and 256), and at the last only the root and the deepest.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "files/main.hpp"

namespace vesk::files {

class DirectoryTrail {
  public:
    explicit DirectoryTrail(Directory root);

    // 0 at the root.
    [[nodiscard]] std::size_t depth() const { return levels_.size() - 1; }

    // The name the level at `level` (1 to `depth()`) was entered by.
    [[nodiscard]] const std::string& name(std::size_t level) const { return levels_[level].name; }

    // Goes down into the directory `name` inside the deepest level; on failure the trail stays
    // where it was.
    [[nodiscard]] std::expected<void, FileError> enter(const std::string& name);

    // Goes back up one level; at the root it stays there.
    void leave();

    // The deepest level's directory, valid until the trail next moves.
    [[nodiscard]] std::expected<const Directory*, FileError> deepest();

    // The deepest level's entries, as `Directory::list` gives them.
    [[nodiscard]] std::expected<std::vector<DirectoryEntry>, ListingError> list_deepest();

    // The file `name` inside the deepest level, as `InputFile::open` opens it there.
    [[nodiscard]] std::expected<InputFile, FileError> open_file(const std::string& name);

  private:
    struct Level {
        std::string name;
        std::optional<Directory> held;
    };

    // Whether the level at `level` keeps its descriptor while the deepest level is `bottom`.
    [[nodiscard]] bool kept(std::size_t level, std::size_t bottom) const;

    // Opens the deepest level again from the nearest level above that kept its descriptor,
    // keeping on the way the levels that `kept` keeps.
    [[nodiscard]] std::expected<void, FileError> reopen_deepest();

    // Closes every level but the root and the deepest, and keeps fewer from then on. False when
    // there was nothing to close, so trying again is no use.
    bool give_back();

    // `open` run on the deepest level's directory, run again after `give_back` as long as it
    // finds no descriptor left and there is one to give back.
    template <class Open>
    auto in_deepest(Open&& open) -> std::invoke_result_t<Open&, const Directory&>;

    std::vector<Level> levels_;
    std::size_t keeping_ = 0;  // which row of the keeping table is in force
};

}  // namespace vesk::files
