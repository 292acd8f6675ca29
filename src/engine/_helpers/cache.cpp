#include "engine/_helpers/cache.hpp"

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "files/main.hpp"
#include "json/main.hpp"
#include "tolvi_policy/lifecycle/cache_models.hpp"
#include "tolvi_policy/lifecycle/main/cache_naming.hpp"
#include "tolvi_policy/lifecycle/main/canonical_json.hpp"

namespace vesk::engine::_helpers::cache {
namespace {

namespace lifecycle = tolvi_policy::lifecycle;
using Envelope = lifecycle::CacheEnvelope<std::vector<models::Fault>>;

std::string failure(std::string_view prefix, const std::filesystem::path& path,
                    const files::FileError& error) {
    if (!error.from_system()) {
        // No error number to describe: the path never reached the system.
        const lifecycle::LifecycleError refused =
            lifecycle::LifecycleError::CacheOperationFailed{path.native() + ": " + error.text()};
        return std::string(prefix) + refused.display();
    }
    const std::error_code code(error.number, std::system_category());
    return std::string(prefix) + lifecycle::cache_error(path, code).display();
}

}  // namespace

std::expected<std::optional<std::vector<models::Fault>>, std::string> Cache::get(
    std::string_view key, std::string_view identity) const {
    const std::filesystem::path path = lifecycle::cache_path(root_, key);
    auto file = files::InputFile::open(path.string());
    if (!file) {
        if (file.error().missing()) {
            return std::nullopt;
        }
        return std::unexpected(failure("could not read vesk cache: ", path, file.error()));
    }
    // The largest entry read; a bigger one is a miss like any other, replaced by the next put.
    // An entry holds one model's faults, each a few hundred bytes (catalogue texts, the model's
    // path, a position), so 64 MiB is some 200,000 faults of one model: four times the custom
    // host's whole output for a project, and more than the per-model rules report short of a
    // model with hundreds of thousands of offending columns or literals, which would merely be
    // evaluated again each time. Without a bound a hole-filled file, or a link to an endless
    // pseudo file, would be read into memory whole.
    constexpr std::size_t max_entry_bytes = std::size_t{64} << 20U;
    // A FIFO or a device in the file's place is never read: the next put replaces it.
    auto kind = file->status();
    if (!kind) {
        return std::unexpected(failure("could not read vesk cache: ", path, kind.error()));
    }
    if (kind->kind == files::FileKind::Other || kind->size > max_entry_bytes) {
        return std::nullopt;
    }
    // One descriptor from open to the end, so a concurrent rename cannot tear what is read. No
    // more than the size the entry had when opened is kept: one that grows meanwhile, or claims
    // a size it does not have, is given up at the first read past it, and one that ends short of
    // it (truncated meanwhile) is a miss as well.
    auto bytes = file->read_rest(static_cast<std::size_t>(kind->size));
    if (!bytes) {
        if (bytes.error().number == EFBIG) {
            return std::nullopt;
        }
        return std::unexpected(failure("could not read vesk cache: ", path, bytes.error()));
    }
    if (bytes->size() != kind->size) {
        return std::nullopt;
    }
    auto envelope = json::read<Envelope>(*bytes);
    if (!envelope || envelope->schema != 1 || envelope->identity != identity) {
        return std::nullopt;
    }
    return std::move(envelope->value);
}

std::expected<void, std::string> Cache::open_root() {
    folder_.reset();
    // Another process may create the root or an ancestor at the same moment: an existing one is
    // success, but only as a directory.
    if (auto created = files::create_directories(root_.string()); !created) {
        return std::unexpected(failure("could not write vesk cache: ", root_, created.error()));
    }
    auto opened = files::Directory::open(root_.string());
    if (!opened) {
        return std::unexpected(failure("could not write vesk cache: ", root_, opened.error()));
    }
    folder_.emplace(std::move(*opened));
    return {};
}

std::expected<void, std::string> Cache::put(std::string_view key, std::string_view identity,
                                            std::span<const models::Fault> faults) {
    if (!folder_) {
        if (auto opened = open_root(); !opened) {
            return opened;
        }
    }
    const std::filesystem::path path = lifecycle::cache_path(root_, key);
    // Written straight from the caller's faults, which the envelope only borrows.
    const std::string bytes = lifecycle::canonical_json(
        lifecycle::CacheEnvelope<std::span<const models::Fault>>{1, std::string(identity), faults});

    // The files are named inside the open root; the full paths are for the messages.
    const std::filesystem::path temporary = lifecycle::temporary_cache_path(path);
    const std::string name = path.filename().string();
    const std::string temporary_name = temporary.filename().string();
    auto written = folder_->write_file(temporary_name, bytes);
    if (!written && written.error().missing()) {
        if (auto opened = open_root(); !opened) {
            return opened;
        }
        written = folder_->write_file(temporary_name, bytes);
    }
    if (!written) {
        return std::unexpected(failure("could not write vesk cache: ", temporary, written.error()));
    }
    auto renamed = folder_->rename(temporary_name, name);
    if (renamed) {
        return {};
    }
    // Something stands at the file's path (a directory, say): remove it, never recursively, and
    // try once more.
    if (folder_->status(name) && folder_->unlink(name) && folder_->rename(temporary_name, name)) {
        return {};
    }
    (void)folder_->unlink(temporary_name);
    return std::unexpected(failure("could not write vesk cache: ", path, renamed.error()));
}

}  // namespace vesk::engine::_helpers::cache
