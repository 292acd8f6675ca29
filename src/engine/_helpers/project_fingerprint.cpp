#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "digest/sha256.hpp"
#include "engine/_helpers/evaluation.hpp"
#include "files/main.hpp"
#include "files/trail.hpp"
#include "json/main.hpp"
#include "text/fill.hpp"
#include "text/utf8.hpp"

namespace vesk::engine::_helpers::evaluation {

namespace {

constexpr std::array<std::string_view, 5> policy_extensions{"toml", "yaml", "yml", "sql", "py"};

// The extension is the text after the last "." of the name, compared byte for byte; a name
// without a ".", or whose only "." is its first byte (".sql"), has none.
bool is_policy_file_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    return std::ranges::find(policy_extensions, name.substr(dot + 1)) != policy_extensions.end();
}

// The same join as the cache root and the exception paths: "." and "a" give "./a", "/p/" and
// "a" give "/p/a". The project directory's own text is never rewritten.
std::string joined(std::string_view project_dir, std::string_view relative) {
    return (std::filesystem::path(project_dir) / relative).string();
}

// Path order compared segment by segment equals byte order in which "/" ranks below every
// other byte, since no segment holds a "/" (or a NUL): "a/b" < "a.b" < "ab".
bool before_in_path_order(std::string_view left, std::string_view right) {
    const auto rank = [](char byte) {
        return byte == '/' ? 0U : static_cast<unsigned>(static_cast<unsigned char>(byte)) + 1U;
    };
    return std::ranges::lexicographical_compare(left, right,
                                                [&](char a, char b) { return rank(a) < rank(b); });
}

// The walk reaches every entry by name inside its open parent directory, but each path it
// gives is how the entry is reported, and how the rest of the evaluation and the caller name
// it. So a path longer than the system takes fails as a call naming it would.
std::expected<void, files::FileError> path_fits(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return std::unexpected(files::FileError{ENAMETOOLONG});
    }
    return {};
}

std::unexpected<std::string> directory_failure(const files::FileError& error) {
    return std::unexpected(text::fill("could not read vesk project directory: {}", error.text()));
}

std::unexpected<std::string> listing_failure(const files::ListingError& failure) {
    if (failure.step == files::ListingStep::Entry) {
        return std::unexpected(
            text::fill("could not read vesk project entry: {}", failure.error.text()));
    }
    return directory_failure(failure.error);
}

// One directory on the way down from the project directory: its entries, read whole and sorted
// by name before the walk goes deeper, and its identity, so that a link leading back up is not
// followed. The trail of the walk holds the directories themselves.
struct Level {
    std::vector<files::DirectoryEntry> entries;
    std::size_t next = 0;
    std::string relative;  // empty for the project directory itself
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

bool on_descent(const std::vector<Level>& descent, const files::FileStatus& directory) {
    return std::ranges::any_of(descent, [&](const Level& level) {
        return level.device == directory.device && level.inode == directory.inode;
    });
}

// Sorted by name, the walk meets every path in path order, so the first path by which it
// reaches a directory is the same whatever order the system lists entries in.
std::expected<std::vector<files::DirectoryEntry>, files::ListingError> sorted(
    std::expected<std::vector<files::DirectoryEntry>, files::ListingError> listed) {
    if (listed) {
        std::ranges::sort(*listed, {}, &files::DirectoryEntry::name);
    }
    return listed;
}

// What the walk does with one entry.
enum class Seen : std::uint8_t { Directory, PolicyCandidate, Skipped };

// The entry's kind as the listing tells it; only a directory, a link or an entry of unknown
// kind costs a status call, made on the name inside the directory `trail` is in. A name that
// leads nowhere (a dangling link) is kept as a candidate, so a dangling "x.sql" fails when it
// is read; any other failure of the status call (a path past the system's length limit, a loop
// of links) is the walk's failure, since the entry may be a directory whose files would
// otherwise go unseen. FIFOs, sockets and devices are skipped, since reading one could block
// or never end.
std::expected<Seen, files::FileError> classify(const files::DirectoryEntry& entry,
                                               const std::string& path,
                                               files::DirectoryTrail& trail,
                                               files::FileStatus& status_out) {
    switch (entry.type) {
        case DT_REG:
            return Seen::PolicyCandidate;
        case DT_DIR:
        case DT_LNK:
        case DT_UNKNOWN: {
            if (auto fits = path_fits(path); !fits) {
                return std::unexpected(fits.error());
            }
            const auto here = trail.deepest();
            if (!here) {
                return std::unexpected(here.error());
            }
            const auto found = (*here)->status(entry.name);
            if (!found) {
                if (found.error().missing() || found.error().number == ENOTDIR) {
                    return Seen::PolicyCandidate;
                }
                return std::unexpected(found.error());
            }
            status_out = *found;
            switch (found->kind) {
                case files::FileKind::Directory:
                    return Seen::Directory;
                case files::FileKind::Regular:
                    return Seen::PolicyCandidate;
                case files::FileKind::Other:
                    return Seen::Skipped;
            }
            return Seen::Skipped;
        }
        default:
            return Seen::Skipped;
    }
}

// Opens the walked files through the directories the walk went down, each entered by name, so
// that a file found below a long chain of links opens as it was found. The files come in path
// order, so each one shares most of the way down with the one before.
class WalkedFiles {
  public:
    explicit WalkedFiles(std::string_view project_dir) : project_dir_(project_dir) {}

    // The file at `relative` below the project directory, whose joined path is `path`.
    std::expected<files::InputFile, files::FileError> open(std::string_view relative,
                                                           const std::string& path) {
        if (auto fits = path_fits(path); !fits) {
            return std::unexpected(fits.error());
        }
        if (!trail_) {
            auto root = files::Directory::open(project_dir_);
            if (!root) {
                return std::unexpected(root.error());
            }
            trail_.emplace(std::move(*root));
        }
        const std::size_t slash = relative.rfind('/');
        const std::string_view folder =
            slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
        if (auto reached = go_to(folder); !reached) {
            return std::unexpected(reached.error());
        }
        return trail_->open_file(std::string(relative.substr(slash + 1)));
    }

  private:
    // Up to the levels `folder` shares with where the trail is, then down the rest of it.
    std::expected<void, files::FileError> go_to(std::string_view folder) {
        std::vector<std::string_view> names;
        for (std::size_t start = 0; start < folder.size();) {
            const std::size_t end = std::min(folder.find('/', start), folder.size());
            names.push_back(folder.substr(start, end - start));
            start = end + 1;
        }
        std::size_t shared = 0;
        while (shared < names.size() && shared < trail_->depth() &&
               trail_->name(shared + 1) == names[shared]) {
            ++shared;
        }
        while (trail_->depth() > shared) {
            trail_->leave();
        }
        for (std::size_t level = shared; level < names.size(); ++level) {
            if (auto entered = trail_->enter(std::string(names[level])); !entered) {
                return entered;
            }
        }
        return {};
    }

    std::string project_dir_;
    std::optional<files::DirectoryTrail> trail_;
};

}  // namespace

std::string fingerprint_request_facts(std::string_view seed,
                                      const models::EvaluateRequest& request) {
    digest::Sha256 hash;
    hash.update(seed);
    // Each list is fed as soon as it is written, so only one of them is held as text.
    std::string piece;
    const auto feed = [&](const auto& list, std::string_view after) {
        piece.clear();
        json::append_compact(piece, list);
        piece += after;
        hash.update(piece);
    };
    hash.update("[");
    feed(request.public_enums, ",");
    feed(request.public_constants, ",");
    feed(request.sql_tests, ",");
    feed(request.sql_scenarios, "]");
    return digest::to_hex(hash.finish());
}

std::expected<ProjectWalk, std::string> collect_policy_files(std::string_view project_dir) {
    auto root = files::Directory::open_listable(std::string(project_dir));
    if (!root) {
        return directory_failure(root.error());
    }
    auto top = sorted(root->list());
    if (!top) {
        return listing_failure(top.error());
    }
    const auto root_status = root->status();
    if (!root_status) {
        return directory_failure(root_status.error());
    }

    // Depth first in name order, without recursion: the walk holds the levels it went down
    // through, and the trail of their directories, each entered by name inside the one above,
    // so that no status call resolves the links of the levels above again. Each directory on
    // disk is walked once, under the first path that reaches it; so links that branch and meet
    // again cost what is on disk, not one walk per path.
    files::DirectoryTrail trail(std::move(*root));
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> walked;
    walked.emplace(std::pair{root_status->device, root_status->inode}, std::string());
    std::vector<Level> descent;
    descent.push_back(Level{std::move(*top), 0, {}, root_status->device, root_status->inode});
    ProjectWalk found;
    while (!descent.empty()) {
        Level& level = descent.back();
        if (level.next == level.entries.size()) {
            descent.pop_back();
            trail.leave();
            continue;
        }
        const files::DirectoryEntry& entry = level.entries[level.next++];
        // Build output and the engine's own cache live under "target" directories. The name has
        // no extension, so such an entry is never a policy file either.
        if (entry.name == "target") {
            continue;
        }
        std::string relative =
            level.relative.empty() ? entry.name : level.relative + '/' + entry.name;
        const std::string path = joined(project_dir, relative);

        files::FileStatus status;
        const auto seen = classify(entry, path, trail, status);
        if (!seen) {
            return std::unexpected(
                text::fill("could not read vesk project entry: {}", seen.error().text()));
        }
        switch (*seen) {
            case Seen::Directory: {
                const auto [first, is_new] =
                    walked.emplace(std::pair{status.device, status.inode}, relative);
                if (!is_new) {
                    // A link back onto the way down would walk the same tree forever; it adds
                    // nothing. Any other directory met again is recorded under its new path.
                    if (!on_descent(descent, status)) {
                        found.aliases.push_back(DirectoryAlias{std::move(relative), first->second});
                    }
                    continue;
                }
                if (auto entered = trail.enter(entry.name); !entered) {
                    return directory_failure(entered.error());
                }
                auto listed = sorted(trail.list_deepest());
                if (!listed) {
                    return listing_failure(listed.error());
                }
                // `level` and `entry` are not used past this point: the push may move them.
                descent.push_back(
                    Level{std::move(*listed), 0, std::move(relative), status.device, status.inode});
                break;
            }
            case Seen::PolicyCandidate:
                if (is_policy_file_name(entry.name)) {
                    found.files.push_back(std::move(relative));
                }
                break;
            case Seen::Skipped:
                break;
        }
    }
    return found;
}

std::expected<std::string, std::string> fingerprint_project(
    std::string_view project_dir, const models::EvaluateRequest& request) {
    auto walk = collect_policy_files(project_dir);
    if (!walk) {
        return std::unexpected(std::move(walk.error()));
    }
    // Files and directories reached again, merged in path order; a path is one or the other.
    struct Item {
        std::string_view relative;
        const DirectoryAlias* alias = nullptr;
    };
    std::vector<Item> items;
    items.reserve(walk->files.size() + walk->aliases.size());
    for (const std::string& relative : walk->files) {
        items.push_back(Item{relative});
    }
    for (const DirectoryAlias& alias : walk->aliases) {
        items.push_back(Item{alias.relative, &alias});
    }
    // The paths are unique, so an unstable sort gives the one order.
    std::ranges::sort(items, before_in_path_order, &Item::relative);

    // One stream over every path and its bytes, with nothing between them; a file is held only
    // one chunk at a time. A directory reached again adds its path, a NUL (which no path
    // holds) and the path it was walked under, in place of the files below it.
    digest::Sha256 hash;
    WalkedFiles walked(project_dir);
    for (const Item& item : items) {
        hash.update(text::decode_lossy(item.relative));
        if (item.alias != nullptr) {
            hash.update(std::string_view("\0", 1));
            hash.update(text::decode_lossy(item.alias->first));
            continue;
        }
        const std::string path = joined(project_dir, item.relative);
        const auto failure = [&](const files::FileError& error) {
            return std::unexpected(text::fill("could not fingerprint vesk project file {}: {}",
                                              text::decode_lossy(path), error.text()));
        };
        auto file = walked.open(item.relative, path);
        if (!file) {
            return failure(file.error());
        }
        // The listing skips devices and FIFOs, but a file may be replaced by a link to one
        // between the listing and this read, or be a pseudo file that never ends: only a
        // regular file is read, and only as far as its size.
        auto read = files::read_regular_chunks(*file, [&](std::string_view chunk) {
            hash.update(chunk);
            return true;
        });
        if (!read) {
            return failure(read.error());
        }
    }
    const digest::Sha256Digest seed = hash.finish();
    return fingerprint_request_facts(
        std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size()), request);
}

}  // namespace vesk::engine::_helpers::evaluation
