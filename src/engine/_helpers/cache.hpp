// The per-model result cache: one file per model under the cache root, named by the model's
// path, holding its faults beside the identity they were computed under. Files are replaced by
// a rename, never written in place, so processes sharing a project never see a torn entry; the
// last writer wins. One `Cache` serves one evaluation: the first put creates the root and keeps
// it open for the puts after it.
//
//   Cache cache(project_dir / "target/vesk-cache");
//   auto hit = cache.get(model.relative_path, identity);   // faults, nothing, or a message
//   if (hit && !*hit) { ...; auto stored = cache.put(model.relative_path, identity, faults); }
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/main.hpp"
#include "models/fault.hpp"

namespace vesk::engine::_helpers::cache {

class Cache {
  public:
    explicit Cache(std::filesystem::path root) : root_(std::move(root)) {}

    // The stored faults when the file exists and holds an envelope of schema 1 with exactly
    // this identity; nothing for a missing or unreadable file or another identity.
    [[nodiscard]] std::expected<std::optional<std::vector<models::Fault>>, std::string> get(
        std::string_view key, std::string_view identity) const;

    // Writes the faults under this identity through a temporary sibling and a rename. The first
    // put creates the root with its missing ancestors; a later one that finds the root gone
    // (deleting the cache is always safe) creates it again and tries once more.
    [[nodiscard]] std::expected<void, std::string> put(std::string_view key,
                                                       std::string_view identity,
                                                       std::span<const models::Fault> faults);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

  private:
    // Creates the root with its missing ancestors and holds it open.
    [[nodiscard]] std::expected<void, std::string> open_root();

    std::filesystem::path root_;
    std::optional<files::Directory> folder_;
};

}  // namespace vesk::engine::_helpers::cache
