// How a result cache names its files: one file per key, named by the SHA-256 of the key, a
// temporary sibling per write that no other process or thread can share, and the error that an
// I/O failure on either becomes. Reading, writing and renaming are the caller's.
//
//   auto file = cache_path(project / "target/vesk-cache", model.relative_path);
//   auto scratch = temporary_cache_path(file);  // write here, then rename onto `file`
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle {

// `directory` joined with the lower-case hexadecimal SHA-256 of the key's raw bytes and ".json".
[[nodiscard]] std::filesystem::path cache_path(const std::filesystem::path& directory,
                                               std::string_view key);

// The cache file path with its extension replaced by "{pid}-ThreadId({n})-{nanoseconds}.tmp", so
// two writers of one key in different processes or threads never write the same temporary file.
[[nodiscard]] std::filesystem::path temporary_cache_path(const std::filesystem::path& cache_file);

// `CacheOperationFailed` with the message "{path}: {error}", the error shown as the operating
// system describes it ("Permission denied (os error 13)").
[[nodiscard]] LifecycleError cache_error(const std::filesystem::path& path, std::error_code error);

}  // namespace tolvi_policy::lifecycle
