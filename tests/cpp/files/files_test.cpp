/*
 * Tests the POSIX file layer that the engine reads and writes through. It covers capped whole-file
 * and chunked reads, reads that accept only regular files and fail if the size changes during the
 * read, directory listings with entry kinds, status that follows links, and create, rename and
 * unlink on paths. It also covers Directory and InputFile, which act on names relative to a
 * directory that is already open, and DirectoryTrail, which walks down a chain of links while
 * keeping few descriptors open. Errors are FileError values compared by errno or against named
 * values such as path_with_nul and changed_while_read, and their text is the system message
 * followed by "(os error N)". Each test builds its files in its own TemporaryDirectory. The last
 * test runs in a forked child with a lowered descriptor limit.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/main.hpp"
#include "files/trail.hpp"
#include "support/forked_peak_memory.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::files {
namespace {

using namespace std::string_literals;
using test_support::TemporaryDirectory;

// The content, or "error: " and the error's text.
std::string text_of(const std::expected<std::string, FileError>& content) {
    // Because the result is a std::string, an embedded NUL byte survives, and table rows compare
    // content and errors as one value.
    return content ? *content : "error: " + content.error().text();
}

// The default cap is 1 MiB (1 << 20 bytes).
std::string read_text(const std::string& path, std::size_t max_bytes = 1U << 20U) {
    return text_of(read_to_end(path, max_bytes));
}

// The cap is inclusive: the seven-byte file passes with a cap of 7 and fails with a cap of 6, with
// EFBIG's text. A path with a NUL byte fails before any system call, with its own message rather
// than an errno.
TEST(ReadToEnd, ContentsAndFailures) {
    TemporaryDirectory dir;
    dir.write("a.txt", "abc\0def"s);
    dir.write("empty", "");
    dir.make_directory("sub");
    // A named pipe that no process writes to. The case below expects an empty read, not a hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    struct Case {
        std::string_view name;
        std::string path;
        std::size_t max_bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"bytes as they are, NUL included", dir / "a.txt", 100, "abc\0def"s},
        {"exactly the limit", dir / "a.txt", 7, "abc\0def"s},
        {"one byte past the limit", dir / "a.txt", 6, "error: File too large (os error 27)"},
        {"the largest limit", dir / "a.txt", SIZE_MAX, "abc\0def"s},
        {"empty file", dir / "empty", 0, ""},
        {"a FIFO without writer reads as empty instead of blocking", dir / "fifo", 100, ""},
        {"missing", dir / "gone", 100, "error: No such file or directory (os error 2)"},
        {"directory", dir / "sub", 100, "error: Is a directory (os error 21)"},
        {"NUL in the path", dir / "a.txt\0/x"s, 100,
         "error: file name contained an unexpected NUL byte"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.path, c.max_bytes), c.expected) << c.name;
    }

    // /dev/zero never ends, so the read must give up once it passes the cap of three chunks. The
    // check is skipped where the device is absent.
    if (std::filesystem::exists("/dev/zero")) {  // an endless device stops at the limit
        EXPECT_EQ(read_text("/dev/zero", 3 * chunk_bytes), "error: File too large (os error 27)");
    }
}

// missing() tells ENOENT apart from other failures. A NUL in the path is neither missing nor an
// errno; nul_in_path() marks it.
TEST(ReadToEnd, ErrorNumbersTellMissingFromFailed) {
    TemporaryDirectory dir;
    dir.make_directory("sub");
    const auto missing = read_to_end(dir / "gone", 10);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().missing());
    const auto directory = read_to_end(dir / "sub", 10);
    ASSERT_FALSE(directory.has_value());
    EXPECT_EQ(directory.error().number, EISDIR);
    EXPECT_FALSE(directory.error().missing());
    const auto nul = read_to_end("a\0b"s, 10);
    ASSERT_FALSE(nul.has_value());
    EXPECT_TRUE(nul.error().nul_in_path());
    EXPECT_FALSE(nul.error().missing());
}

// The content is two chunks plus 5 bytes, so at least three pieces must arrive. Letters set at a
// stride make the chunks differ, so a reordered or repeated piece changes the joined text.
TEST(ReadChunks, PiecesInOrderAndEarlyStop) {
    TemporaryDirectory dir;
    std::string content(2 * chunk_bytes + 5, 'x');
    for (std::size_t i = 0; i < content.size(); i += 997) {
        content[i] = static_cast<char>('a' + i % 26);
    }
    dir.write("big", content);

    std::string joined;
    std::size_t pieces = 0;
    auto all = read_chunks(dir / "big", [&](std::string_view chunk) {
        EXPECT_LE(chunk.size(), chunk_bytes);
        joined.append(chunk);
        ++pieces;
        return true;
    });
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(joined, content);
    EXPECT_GE(pieces, 3U);

    pieces = 0;
    // Returning false from the callback stops after the first piece, and the read still counts as
    // a success.
    auto first = read_chunks(dir / "big", [&](std::string_view) {
        ++pieces;
        return false;
    });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(pieces, 1U);

    auto missing = read_chunks(dir / "gone", [](std::string_view) { return true; });
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().missing());
}

// The content of a file read as a regular one, or "error: " and the error's text.
std::string read_regular_text(const std::string& path, std::size_t max_bytes = 1U << 20U) {
    return text_of(read_regular_file(path, max_bytes));
}

// Links are followed. A FIFO is refused as "not a regular file", but a directory fails only when
// it is read, with EISDIR.
TEST(ReadRegular, OnlyARegularFileAndNoFurtherThanItsSize) {
    TemporaryDirectory dir;
    dir.write("a.txt", "abc\0def"s);
    dir.write("empty", "");
    dir.make_directory("sub");
    dir.link("to_a", "a.txt");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    struct Case {
        std::string_view name;
        std::string path;
        std::size_t max_bytes;
        std::string expected;
    };
    std::vector<Case> cases{
        {"bytes as they are, NUL included", dir / "a.txt", 100, "abc\0def"s},
        {"through a link", dir / "to_a", 100, "abc\0def"s},
        {"exactly the limit", dir / "a.txt", 7, "abc\0def"s},
        {"one byte past the limit", dir / "a.txt", 6, "error: File too large (os error 27)"},
        {"empty file", dir / "empty", 0, ""},
        {"a FIFO", dir / "fifo", 100, "error: not a regular file"},
        {"a directory, as a read of it fails", dir / "sub", 100,
         "error: Is a directory (os error 21)"},
        {"missing", dir / "gone", 100, "error: No such file or directory (os error 2)"},
        {"NUL in the path", dir / "a.txt\0/x"s, 100,
         "error: file name contained an unexpected NUL byte"},
    };
    // A device, and pseudo files whose size (0) says less than they hold: the endless pagemap
    // costs one chunk, not the whole address space.
    const struct {
        std::string path;
        std::string expected;
    } system_files[] = {
        {"/dev/zero", "error: not a regular file"},
        {"/dev/null", "error: not a regular file"},
        {"/proc/self/status", "error: the file changed while it was read"},
        {"/proc/self/pagemap", "error: the file changed while it was read"},
    };
    // Only readable system files are added. Their cap is SIZE_MAX, so only the kind check or the
    // size-change check can stop them.
    for (const auto& file : system_files) {
        if (::access(file.path.c_str(), R_OK) == 0) {
            cases.push_back({file.path, file.path, SIZE_MAX, file.expected});
        }
    }
    for (const Case& c : cases) {
        EXPECT_EQ(read_regular_text(c.path, c.max_bytes), c.expected) << c.name;
    }
}

// A file that grows or shrinks between the status and the end of the read fails, and no byte
// past the size it had is handed on.
TEST(ReadRegular, AFileThatChangesSizeWhileReadFails) {
    TemporaryDirectory dir;
    const std::string content(2 * chunk_bytes + 5, 'x');
    struct Case {
        std::string_view name;
        std::function<void(const std::string&)> change;  // run on the first chunk
    };
    const Case cases[] = {
        {"grown",
         [](const std::string& path) {
             // Appends a whole chunk after the first chunk has been handed on, so the size the
             // read started with is now too small.
             std::ofstream(path, std::ios::binary | std::ios::app) << std::string(chunk_bytes, 'y');
         }},
        {"grown by one byte",
         [](const std::string& path) {
             // A one-byte growth must be caught as well.
             std::ofstream(path, std::ios::binary | std::ios::app) << 'y';
         }},
        {"truncated", [](const std::string& path) { std::filesystem::resize_file(path, 10); }},
    };
    for (const Case& c : cases) {
        // Rewritten for each case, so every case starts from the same unchanged content.
        dir.write("f", content);
        auto file = InputFile::open(dir / "f");
        ASSERT_TRUE(file.has_value());
        std::size_t handed = 0;
        auto read = read_regular_chunks(*file, [&](std::string_view chunk) {
            // The change runs once, before the first chunk is counted.
            if (handed == 0) {
                c.change(dir / "f");
            }
            handed += chunk.size();
            return true;
        });
        ASSERT_FALSE(read.has_value()) << c.name;
        EXPECT_EQ(read.error(), changed_while_read) << c.name;
        EXPECT_EQ(read.error().text(), "the file changed while it was read");
        // Even when the file grew, no more bytes are handed on than the size it had when the read
        // began.
        EXPECT_LE(handed, content.size()) << c.name;
    }

    // Unchanged, every byte comes, and a stop asked for by the caller is no failure.
    dir.write("f", content);
    auto file = InputFile::open(dir / "f");
    ASSERT_TRUE(file.has_value());
    std::string joined;
    ASSERT_TRUE(read_regular_chunks(*file, [&](std::string_view chunk) {
                    joined.append(chunk);
                    return true;
                }).has_value());
    EXPECT_EQ(joined, content);
    auto again = InputFile::open(dir / "f");
    ASSERT_TRUE(again.has_value());
    // A second handle is opened because the first one has already been read to its end.
    EXPECT_TRUE(read_regular_chunks(*again, [](std::string_view) { return false; }).has_value());
}

// Entries carry their d_type. "." and ".." are not listed, so the four names are the whole
// listing.
TEST(ListDirectory, EntriesWithTheirKinds) {
    TemporaryDirectory dir;
    dir.write("file.sql", "1");
    dir.write(".hidden", "");
    dir.make_directory("sub");
    dir.link("link", "file.sql");

    auto listed = list_directory(dir.string());
    ASSERT_TRUE(listed.has_value());
    // readdir gives no order, so entries are sorted by name before comparison.
    std::ranges::sort(*listed, {}, &DirectoryEntry::name);
    // d_type may be DT_UNKNOWN on some file systems; where it is known it must be right.
    const std::vector<std::pair<std::string, unsigned char>> expected{
        {".hidden", DT_REG}, {"file.sql", DT_REG}, {"link", DT_LNK}, {"sub", DT_DIR}};
    ASSERT_EQ(listed->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*listed)[i].name, expected[i].first);
        if ((*listed)[i].type != DT_UNKNOWN) {
            EXPECT_EQ((*listed)[i].type, expected[i].second) << expected[i].first;
        }
    }

    // A ListingError pairs the step that failed with its FileError. Each failure shown here
    // happens at Open.
    const struct {
        std::string path;
        ListingError expected;
    } failures[] = {
        {dir / "gone", {ListingStep::Open, FileError{ENOENT}}},
        {dir / "file.sql", {ListingStep::Open, FileError{ENOTDIR}}},
        {dir.string() + "\0"s, {ListingStep::Open, path_with_nul}},
    };
    for (const auto& failure : failures) {
        auto failed = list_directory(failure.path);
        ASSERT_FALSE(failed.has_value()) << failure.path;
        EXPECT_EQ(failed.error(), failure.expected) << failure.path;
    }
}

TEST(Status, FollowsLinks) {
    TemporaryDirectory dir;
    dir.write("file", "four");
    dir.make_directory("sub");
    dir.link("to_sub", "sub");
    dir.link("dangling", "gone");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    const auto file = status(dir / "file");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->kind, FileKind::Regular);
    EXPECT_EQ(file->size, 4U);

    const auto sub = status(dir / "sub");
    const auto to_sub = status(dir / "to_sub");
    ASSERT_TRUE(sub.has_value() && to_sub.has_value());
    EXPECT_EQ(to_sub->kind, FileKind::Directory);
    // Through the link, the status equals the target directory's status in every field.
    EXPECT_EQ(*to_sub, *sub);

    const auto fifo = status(dir / "fifo");
    ASSERT_TRUE(fifo.has_value());
    EXPECT_EQ(fifo->kind, FileKind::Other);

    const auto dangling = status(dir / "dangling");
    ASSERT_FALSE(dangling.has_value());
    EXPECT_TRUE(dangling.error().missing());
    // A trailing NUL is refused as path_with_nul, not cut off.
    EXPECT_EQ(status(dir / "file\0"s).error(), path_with_nul);
}

TEST(Changes, DirectoriesRenameUnlink) {
    TemporaryDirectory dir;
    dir.write("file", "x");

    // Doubled and trailing slashes are accepted, and all missing parents are created.
    ASSERT_TRUE(create_directories(dir.string() + "/a//b/c/").has_value());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
    EXPECT_TRUE(create_directories(dir / "a/b").has_value()) << "existing directories are fine";
    // A file in the middle of the path gives ENOTDIR. Asking for the file itself as a directory
    // gives EEXIST.
    EXPECT_EQ(create_directories(dir / "file/x").error(), FileError{ENOTDIR});
    EXPECT_EQ(create_directories(dir / "file").error(), FileError{EEXIST});
    EXPECT_EQ(create_directories(dir / "n\0"s).error(), path_with_nul);

    ASSERT_TRUE(rename(dir / "file", dir / "a/moved").has_value());
    EXPECT_EQ(read_text(dir / "a/moved"), "x");
    // The source was already moved, so a second rename finds nothing.
    EXPECT_TRUE(rename(dir / "file", dir / "again").error().missing());
    EXPECT_EQ(rename(dir / "a/moved", dir / "x\0"s).error(), path_with_nul);

    ASSERT_TRUE(unlink(dir / "a/moved").has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "a/moved"));
    // A second unlink of the same name reports missing.
    EXPECT_TRUE(unlink(dir / "a/moved").error().missing());
    EXPECT_EQ(unlink(dir / "a\0"s).error(), path_with_nul);
}

TEST(Directory, NamesInsideAnOpenDirectory) {
    TemporaryDirectory dir;
    dir.write("file", "x");
    // Directory::open fails with the errno of the path: missing, ENOTDIR for a file, or
    // path_with_nul.
    EXPECT_TRUE(Directory::open(dir / "missing").error().missing());
    EXPECT_EQ(Directory::open(dir / "file").error(), FileError{ENOTDIR});
    EXPECT_EQ(Directory::open(dir / "n\0"s).error(), path_with_nul);

    dir.make_directory("d");
    auto folder = Directory::open(dir / "d");
    ASSERT_TRUE(folder.has_value());
    // Writing to a temporary name and then renaming it inside the same open directory. Both names
    // resolve against the open directory, not against a path.
    ASSERT_TRUE(folder->write_file("a.tmp", "bytes").has_value());
    ASSERT_TRUE(folder->rename("a.tmp", "a").has_value());
    EXPECT_EQ(read_text(dir / "d/a"), "bytes");
    EXPECT_EQ(folder->status("a")->kind, FileKind::Regular);
    EXPECT_TRUE(folder->status("a.tmp").error().missing());
    EXPECT_EQ(folder->write_file("a\0"s, "x").error(), path_with_nul);

    // Never recursive: a directory in the way stays.
    dir.make_directory("d/sub");
    // unlink removes only non-directories and reports EISDIR otherwise.
    EXPECT_EQ(folder->unlink("sub").error(), FileError{EISDIR});
    ASSERT_TRUE(folder->unlink("a").has_value());
    EXPECT_TRUE(folder->unlink("a").error().missing());

    // Moved, it is still the same directory; removed, it takes no new file, even when another
    // directory has taken its place.
    std::filesystem::rename(dir.path() / "d", dir.path() / "moved");
    // After the directory is moved, writes still land in it, under its new name.
    ASSERT_TRUE(folder->write_file("b", "y").has_value());
    EXPECT_EQ(read_text(dir / "moved/b"), "y");
    std::filesystem::remove_all(dir.path() / "moved");
    dir.make_directory("moved");
    // After it is removed, a write fails as missing, even though a new directory now has the old
    // name. The handle still refers to the removed directory.
    EXPECT_TRUE(folder->write_file("c", "z").error().missing());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "moved"));

    Directory taken = std::move(*folder);
    // Moving the Directory carries the same handle to the removed directory, so the write still
    // fails.
    EXPECT_TRUE(taken.write_file("c", "z").error().missing());
}

TEST(Directory, ListedEnteredAndReadByName) {
    TemporaryDirectory dir;
    dir.write("d/file", "four");
    dir.write("d/sub/inner", "");
    dir.link("d/to_sub", "sub");
    dir.link("d/dangling", "gone");
    // open_listable fails in the same ways as open.
    EXPECT_TRUE(Directory::open_listable(dir / "missing").error().missing());
    EXPECT_EQ(Directory::open_listable(dir / "d/file").error(), FileError{ENOTDIR});
    EXPECT_EQ(Directory::open_listable(dir / "n\0"s).error(), path_with_nul);

    auto folder = Directory::open_listable(dir / "d");
    ASSERT_TRUE(folder.has_value());
    const auto by_name = [](std::vector<DirectoryEntry> entries) {
        std::ranges::sort(entries, {}, &DirectoryEntry::name);
        return entries;
    };
    const auto listed = list_directory(dir / "d");
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(by_name(folder->list().value()), by_name(*listed));
    // A second listing returns the same entries, so listing can be repeated on one open directory.
    EXPECT_EQ(by_name(folder->list().value()), by_name(*listed)) << "a second listing";
    // The status of the open directory equals the path's status, so the handle refers to the same
    // directory.
    EXPECT_EQ(folder->status(), status(dir / "d"));

    // A link is followed for the entered name itself.
    auto entered = folder->enter("to_sub");
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->status(), status(dir / "d/sub"));
    EXPECT_EQ(entered->list().value(), (std::vector<DirectoryEntry>{{"inner", DT_REG}}));
    // A file cannot be entered (ENOTDIR), and a dangling link reports missing.
    EXPECT_EQ(folder->enter("file").error(), FileError{ENOTDIR});
    EXPECT_TRUE(folder->enter("dangling").error().missing());

    // Opens a file by a name relative to the open directory and reads at most 100 bytes.
    auto file = InputFile::open(*folder, "file");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->read_rest(100), "four");
    EXPECT_TRUE(InputFile::open(*folder, "dangling").error().missing());
    EXPECT_EQ(InputFile::open(*folder, "file\0"s).error(), path_with_nul);
}

// Counts this process's open descriptors through /proc/self/fd. The iterator's own descriptor is
// counted as well; that is a constant offset, and it cancels in the differences the tests take.
std::size_t open_descriptors() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// Directories c0 ... c199, each with a link "next" to the one after: the trail goes down "c0"
// and then "next" 199 times, far past the links one path may resolve, holding few descriptors,
// and comes back up to each directory it went through.
TEST(DirectoryTrail, DownALinkChainAndBackUp) {
    constexpr std::size_t levels = 200;
    TemporaryDirectory dir;
    std::vector<FileStatus> chain;
    for (std::size_t i = 0; i < levels; ++i) {
        const std::string here = "c" + std::to_string(i);
        dir.make_directory(here);
        if (i + 1 < levels) {
            // The relative target "../cN" resolves from inside each directory to its sibling.
            // Nesting next/next/... therefore adds one link to follow per level.
            dir.link(here + "/next", "../c" + std::to_string(i + 1));
        }
        // The status of every level is recorded, so that walking back up can check it reaches the
        // same directory.
        chain.push_back(status(dir / here).value());
    }
    auto root = Directory::open(dir.string());
    ASSERT_TRUE(root.has_value());
    // Counted after the root is open, so the difference measures only what the trail adds.
    const std::size_t before = open_descriptors();
    DirectoryTrail trail(std::move(*root));

    std::string path = dir / "c0";
    ASSERT_TRUE(trail.enter("c0").has_value());
    for (std::size_t depth = 2; depth <= levels; ++depth) {
        ASSERT_TRUE(trail.enter("next").has_value()) << depth;
        path += "/next";
    }
    // The same chain given as one path fails with ELOOP. The trail must therefore step one name at
    // a time rather than resolve whole paths.
    EXPECT_EQ(status(path).error(), FileError{ELOOP});
    EXPECT_EQ(trail.depth(), levels);
    EXPECT_EQ(trail.name(1), "c0");
    EXPECT_EQ(trail.name(levels), "next");
    // For the 200 levels, fewer than 25 extra descriptors may stay open.
    EXPECT_LT(open_descriptors() - before, levels / 8);

    // A failed step leaves the trail where it was.
    EXPECT_TRUE(trail.enter("missing").error().missing());
    EXPECT_EQ(trail.depth(), levels);

    // At each level on the way up, deepest must be the directory recorded for that depth.
    for (std::size_t depth = levels; depth > 0; --depth) {
        const auto here = trail.deepest();
        ASSERT_TRUE(here.has_value()) << depth;
        EXPECT_EQ((*here)->status(), chain[depth - 1]) << depth;
        trail.leave();
    }
    // This leave goes from depth 1 to 0. At depth 0, deepest is the root the trail was given.
    trail.leave();
    EXPECT_EQ(trail.depth(), 0U);
    EXPECT_EQ(trail.deepest().value()->status(), status(dir.string()));
}

// With room for only three more descriptors, the trail gives back the levels it keeps and
// opens them again by name from the nearest level that kept one: down the chain of links of
// the test above and back up, every level is the directory it was, is listed and has its file
// read. With no room at all a step fails with the system's error and the trail stays put. (The
// limit is set in a child of its own; its memory is not measured here.)
TEST(DirectoryTrail, UnderALowDescriptorLimit) {
    constexpr std::size_t levels = 200;
    TemporaryDirectory dir;
    std::vector<FileStatus> chain;
    for (std::size_t i = 0; i < levels; ++i) {
        const std::string here = "c" + std::to_string(i);
        // Each level holds a file "f" with its own index, so a wrong level reopened by name reads
        // the wrong number.
        dir.write(here + "/f", std::to_string(i));
        if (i + 1 < levels) {
            dir.link(here + "/next", "../c" + std::to_string(i + 1));
        }
        chain.push_back(status(dir / here).value());
    }
    // A level must be the recorded directory, list 2 entries ("f" and "next"), or only 1 at the
    // last level, which has no link, and read back its index from "f".
    const auto at_level = [&](DirectoryTrail& trail, std::size_t depth) {
        const auto here = trail.deepest();
        const auto listed = trail.list_deepest();
        auto file = trail.open_file("f");
        return here && (*here)->status() == chain[depth - 1] && listed &&
               listed->size() == (depth < levels ? 2U : 1U) && file &&
               file->read_rest(100) == std::to_string(depth - 1);
    };
    const auto job = [&] {
        auto root = Directory::open(dir.string());
        if (!root) {
            return false;
        }
        DirectoryTrail trail(std::move(*root));
        // A limit bounds the numbers of new descriptors, which take the lowest number free.
        const auto room_for = [](rlim_t more) {
            const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ::close(lowest_free);
            const rlimit few{static_cast<rlim_t>(lowest_free) + more,
                             static_cast<rlim_t>(lowest_free) + more};
            return lowest_free >= 0 && ::setrlimit(RLIMIT_NOFILE, &few) == 0;
        };
        // The limit is set before the first step, so the whole walk down and up happens with room
        // for only three descriptors.
        if (!room_for(3) || !trail.enter("c0")) {
            return false;
        }
        for (std::size_t depth = 1; depth < levels; ++depth) {
            if (!at_level(trail, depth) || !trail.enter("next")) {
                return false;
            }
        }
        for (std::size_t depth = levels; depth > 0; --depth) {
            if (!at_level(trail, depth)) {
                return false;
            }
            trail.leave();
        }
        // With no room left, entering must fail with EMFILE and leave the trail at depth 0.
        return room_for(0) && trail.enter("c0").error() == FileError{EMFILE} && trail.depth() == 0;
    };
    // The job runs in a forked child, so the lowered descriptor limit does not affect the test
    // process. The child must report ForkedRun::Within.
    EXPECT_EQ(test_support::run_forked_within(1024 * 1024, job), test_support::ForkedRun::Within);
}

}  // namespace
}  // namespace vesk::files
