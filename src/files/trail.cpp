#include "files/trail.hpp"

#include <array>
#include <cerrno>
#include <type_traits>
#include <utility>

namespace vesk::files {

namespace {

// Which levels keep their descriptor, besides the root: the `deepest` deepest levels, every
// level at a multiple of `every` (none when 0), and for each step of `nearest` (0 when unused)
// the deepest level at a multiple of it, so that a level that must be opened again is reached
// from the next step up in at most that step's count of levels: cheap with few descriptors.
struct Keeping {
    std::size_t every;
    std::size_t deepest;
    std::array<std::size_t, 3> nearest;
};

// One row after another each time descriptors run out: first what a normal limit allows, then a
// handful, then the root and the deepest level alone, one descriptor beside the root.
constexpr std::array<Keeping, 4> keeping_table{{
    {32, 16, {0, 0, 0}},
    {0, 4, {8, 64, 512}},
    {0, 1, {16, 256, 0}},
    {0, 1, {0, 0, 0}},
}};

bool out_of_descriptors(const FileError& error) {
    return error.number == EMFILE || error.number == ENFILE;
}

bool out_of_descriptors(const ListingError& error) {
    return error.step == ListingStep::Open && out_of_descriptors(error.error);
}

// A failure to reach the deepest level, as the error of a call made there.
template <class Error>
Error reaching_failure(const FileError& error) {
    if constexpr (std::is_same_v<Error, ListingError>) {
        return ListingError{ListingStep::Open, error};
    } else {
        return error;
    }
}

}  // namespace

DirectoryTrail::DirectoryTrail(Directory root) {
    levels_.push_back(Level{std::string(), std::move(root)});
}

bool DirectoryTrail::kept(std::size_t level, std::size_t bottom) const {
    const Keeping& keeping = keeping_table[keeping_];
    if (level == 0 || level + keeping.deepest > bottom) {
        return true;
    }
    if (keeping.every != 0 && level % keeping.every == 0) {
        return true;
    }
    for (const std::size_t step : keeping.nearest) {
        if (step != 0 && level % step == 0 && bottom < level + step) {
            return true;
        }
    }
    return false;
}

bool DirectoryTrail::give_back() {
    bool closed = false;
    for (std::size_t level = 1; level + 1 < levels_.size(); ++level) {
        if (levels_[level].held) {
            levels_[level].held.reset();
            closed = true;
        }
    }
    if (keeping_ + 1 < keeping_table.size()) {
        ++keeping_;
    }
    return closed;
}

template <class Open>
auto DirectoryTrail::in_deepest(Open&& open) -> std::invoke_result_t<Open&, const Directory&> {
    using Error = typename std::invoke_result_t<Open&, const Directory&>::error_type;
    for (;;) {
        const auto here = deepest();
        if (!here) {
            return std::unexpected(reaching_failure<Error>(here.error()));
        }
        auto result = open(**here);
        if (!result && out_of_descriptors(result.error()) && give_back()) {
            continue;
        }
        return result;
    }
}

std::expected<void, FileError> DirectoryTrail::enter(const std::string& name) {
    auto below = in_deepest([&](const Directory& here) { return here.enter(name); });
    if (!below) {
        return std::unexpected(below.error());
    }
    levels_.push_back(Level{name, std::move(*below)});
    // The levels that stop being kept now that the trail is one deeper: the one that leaves the
    // deepest few, and the one each step of `nearest` passes on from.
    const std::size_t bottom = depth();
    const Keeping& keeping = keeping_table[keeping_];
    const auto let_go = [&](std::size_t level) {
        if (!kept(level, bottom)) {
            levels_[level].held.reset();
        }
    };
    if (bottom >= keeping.deepest) {
        let_go(bottom - keeping.deepest);
    }
    for (const std::size_t step : keeping.nearest) {
        if (step != 0 && bottom % step == 0) {
            let_go(bottom - step);
        }
    }
    return {};
}

void DirectoryTrail::leave() {
    if (levels_.size() > 1) {
        levels_.pop_back();
    }
}

std::expected<void, FileError> DirectoryTrail::reopen_deepest() {
    const std::size_t bottom = depth();
    // The root always holds its descriptor, so the search ends.
    std::size_t from = bottom;
    while (!levels_[from].held) {
        --from;
    }
    const Directory* parent = &*levels_[from].held;
    std::optional<Directory> passing;  // a level on the way that keeps no descriptor
    for (std::size_t level = from + 1; level <= bottom; ++level) {
        auto next = parent->enter(levels_[level].name);
        if (!next) {
            return std::unexpected(next.error());
        }
        if (kept(level, bottom)) {
            levels_[level].held = std::move(*next);
            parent = &*levels_[level].held;
            passing.reset();
        } else {
            passing = std::move(*next);
            parent = &*passing;
        }
    }
    return {};
}

std::expected<const Directory*, FileError> DirectoryTrail::deepest() {
    while (!levels_.back().held) {
        if (auto reopened = reopen_deepest(); !reopened) {
            if (out_of_descriptors(reopened.error()) && give_back()) {
                continue;
            }
            return std::unexpected(reopened.error());
        }
    }
    return &*levels_.back().held;
}

std::expected<std::vector<DirectoryEntry>, ListingError> DirectoryTrail::list_deepest() {
    return in_deepest([](const Directory& here) { return here.list(); });
}

std::expected<InputFile, FileError> DirectoryTrail::open_file(const std::string& name) {
    return in_deepest([&](const Directory& here) { return InputFile::open(here, name); });
}

}  // namespace vesk::files
