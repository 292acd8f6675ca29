// Every file-system call the engine and the configuration loader make: reading a file whole or
// in chunks, listing a directory, the status of a path, and the changes the cache needs
// (creating directories, renaming, unlinking), also by name inside a directory held open
// (and, through a `DirectoryTrail`, files/trail.hpp, inside a whole chain of them).
// Failures carry the system's error number.
//
//   auto content = files::read_to_end(path, max_bytes);
//   if (!content) return fill("could not read {}: {}", text::decode_lossy(path),
//                             content.error().text());
//
// Every call refuses a path holding a NUL byte before it reaches the system, retries a call
// that a signal interrupted, and opens files with O_CLOEXEC, O_NOCTTY and O_NONBLOCK, so that a
// FIFO or a terminal in a file's place cannot stall the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "files/_helpers/descriptor.hpp"
#include "files/errors.hpp"

namespace vesk::files {

// The size of one read: big enough to keep system calls rare, small enough to hold anywhere.
inline constexpr std::size_t chunk_bytes = std::size_t{64} << 10U;

enum class FileKind : std::uint8_t { Regular, Directory, Other };

class Directory;

// What a path names, symbolic links followed. Device and inode identify a directory, so that a
// walk can tell when a link leads back to where it already is.
struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;

    bool operator==(const FileStatus&) const = default;
};

// A file open for reading, closed when the object goes.
class InputFile {
  public:
    [[nodiscard]] static std::expected<InputFile, FileError> open(const std::string& path);
    // The file `name` inside `folder`: only the links of `name` itself are followed.
    [[nodiscard]] static std::expected<InputFile, FileError> open(const Directory& folder,
                                                                  const std::string& name);

    // Reads up to `buffer.size()` bytes; 0 means the end of the file.
    [[nodiscard]] std::expected<std::size_t, FileError> read(std::span<char> buffer);

    // What the open file is, read from the descriptor itself.
    [[nodiscard]] std::expected<FileStatus, FileError> status() const;

    // The rest of the file, through this one descriptor: a rename of another file onto the
    // path meanwhile does not change what is read. More than `max_bytes` fails with EFBIG,
    // "File too large", as soon as a read passes the limit, so no more is ever held.
    [[nodiscard]] std::expected<std::string, FileError> read_rest(std::size_t max_bytes);

    // The whole file when it is a regular file, read as `read_regular_chunks` reads it; one
    // larger than `max_bytes` fails with EFBIG, "File too large", before anything is read.
    [[nodiscard]] std::expected<std::string, FileError> read_regular(std::size_t max_bytes);

  private:
    explicit InputFile(int descriptor) : descriptor_(descriptor) {}

    _helpers::Descriptor descriptor_;
};

// Hands the file's bytes to `on_chunk` in pieces of at most `chunk_bytes`, in order, until the
// end of the file or until `on_chunk` returns false. Only one piece is held at a time.
template <class OnChunk>
requires std::is_invocable_r_v<bool, OnChunk&, std::string_view>
[[nodiscard]] std::expected<void, FileError> read_chunks(InputFile& file, OnChunk&& on_chunk) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunk_bytes);
    for (;;) {
        const auto got = file.read(std::span<char>(buffer.get(), chunk_bytes));
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0 || !on_chunk(std::string_view(buffer.get(), *got))) {
            return {};
        }
    }
}

template <class OnChunk>
requires std::is_invocable_r_v<bool, OnChunk&, std::string_view>
[[nodiscard]] std::expected<void, FileError> read_chunks(const std::string& path,
                                                         OnChunk&& on_chunk) {
    auto file = InputFile::open(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    return read_chunks(*file, on_chunk);
}

// As `read_chunks`, for a file that must be a regular one, judged by the open descriptor's own
// status: anything else (a device, a FIFO, a socket) fails with `not_regular_file` before a
// byte is read, a directory with EISDIR as a read of it would. At most the size that status
// reported is read, so a link to an endless pseudo file or device costs one chunk: a file that
// ends short of that size, or yields a byte past it, fails with `changed_while_read`, and
// `on_chunk` sees no chunk that goes past it. Whole chunks are read as `read_chunks` reads
// them, since some pseudo files refuse reads of other sizes.
template <class OnChunk>
requires std::is_invocable_r_v<bool, OnChunk&, std::string_view>
[[nodiscard]] std::expected<void, FileError> read_regular_chunks(InputFile& file,
                                                                 OnChunk&& on_chunk) {
    const auto status = file.status();
    if (!status) {
        return std::unexpected(status.error());
    }
    if (status->kind == FileKind::Directory) {
        return std::unexpected(FileError{EISDIR});
    }
    if (status->kind != FileKind::Regular) {
        return std::unexpected(not_regular_file);
    }
    std::uint64_t left = status->size;
    std::expected<void, FileError> outcome;
    auto read = read_chunks(file, [&](std::string_view chunk) {
        if (chunk.size() > left) {
            outcome = std::unexpected(changed_while_read);
            return false;
        }
        left -= chunk.size();
        if (!on_chunk(chunk)) {
            left = 0;  // stopped by the caller, not short
            return false;
        }
        return true;
    });
    if (!read) {
        return read;
    }
    if (outcome && left != 0) {
        outcome = std::unexpected(changed_while_read);
    }
    return outcome;
}

// The whole content of the file. A file longer than `max_bytes` (or an endless device) fails
// with EFBIG, "File too large", once it passes the limit.
[[nodiscard]] std::expected<std::string, FileError> read_to_end(const std::string& path,
                                                                std::size_t max_bytes);

// The whole content of a regular file, through `InputFile::read_regular`: for a file the user
// controls, which may be a link to anything.
[[nodiscard]] std::expected<std::string, FileError> read_regular_file(const std::string& path,
                                                                      std::size_t max_bytes);

// One name in a directory with its `d_type` (DT_REG, DT_DIR, DT_LNK, ..., DT_UNKNOWN when the
// file system does not say).
struct DirectoryEntry {
    std::string name;
    unsigned char type = 0;

    bool operator==(const DirectoryEntry&) const = default;
};

// Where a listing failed: opening the directory, or reading one of its entries.
enum class ListingStep : std::uint8_t { Open, Entry };

struct ListingError {
    ListingStep step = ListingStep::Open;
    FileError error;

    bool operator==(const ListingError&) const = default;
};

// The directory's entries in the order the system gives them, "." and ".." left out. The
// directory is closed again before this returns, so a walk holds no descriptor per level.
[[nodiscard]] std::expected<std::vector<DirectoryEntry>, ListingError> list_directory(
    const std::string& path);

[[nodiscard]] std::expected<FileStatus, FileError> status(const std::string& path);

// Creates the directory and every missing parent; an existing directory is no failure.
[[nodiscard]] std::expected<void, FileError> create_directories(const std::string& path);

// Replaces `to` by `from` in one step (both on one file system).
[[nodiscard]] std::expected<void, FileError> rename(const std::string& from, const std::string& to);

[[nodiscard]] std::expected<void, FileError> unlink(const std::string& path);

// Creates or truncates the file (mode 0666 before the process's mask) and writes all of
// `bytes`; a failure to close counts as a failure to write.
[[nodiscard]] std::expected<void, FileError> write_file(const std::string& path,
                                                        std::string_view bytes);

// A directory held open, so that the names inside it reach the system without the directory's
// own path being looked up again. It stays the directory it was when opened: removed, it takes
// no new file (ENOENT) until it is opened again.
//
//   auto folder = Directory::open(root);
//   if (folder) folder->write_file(name + ".tmp", bytes), folder->rename(name + ".tmp", name);
class Directory {
  public:
    // Needs only the right to pass through the directory, not to list it.
    [[nodiscard]] static std::expected<Directory, FileError> open(const std::string& path);
    // Needs the right to list it, as `list_directory` does.
    [[nodiscard]] static std::expected<Directory, FileError> open_listable(const std::string& path);

    // The directory `name` inside this one, opened as `open_listable` opens one; only the links
    // of `name` itself are followed, however many led to this directory.
    [[nodiscard]] std::expected<Directory, FileError> enter(const std::string& name) const;

    // The entries as `list_directory` gives them, of a directory from `open_listable` or
    // `enter` (one from `open` may not be listable).
    [[nodiscard]] std::expected<std::vector<DirectoryEntry>, ListingError> list() const;

    // What this directory is.
    [[nodiscard]] std::expected<FileStatus, FileError> status() const;

    // As the calls of the same names above, each name taken inside this directory.
    [[nodiscard]] std::expected<FileStatus, FileError> status(const std::string& name) const;
    [[nodiscard]] std::expected<void, FileError> rename(const std::string& from,
                                                        const std::string& to) const;
    [[nodiscard]] std::expected<void, FileError> unlink(const std::string& name) const;
    [[nodiscard]] std::expected<void, FileError> write_file(const std::string& name,
                                                            std::string_view bytes) const;

  private:
    friend class InputFile;

    explicit Directory(int descriptor) : descriptor_(descriptor) {}

    _helpers::Descriptor descriptor_;
};

}  // namespace vesk::files
