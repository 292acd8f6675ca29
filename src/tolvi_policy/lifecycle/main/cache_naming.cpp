/*
 * Thin public wrappers that forward each call unchanged to the cache helpers.
 */
#include "tolvi_policy/lifecycle/main/cache_naming.hpp"

#include "tolvi_policy/lifecycle/_helpers/cache.hpp"

namespace tolvi_policy::lifecycle {

std::filesystem::path cache_path(const std::filesystem::path& directory, std::string_view key) {
    return _helpers::cache_path(directory, key);
}

// Built from the target's own path, so the scratch file lands in the same directory.
std::filesystem::path temporary_cache_path(const std::filesystem::path& cache_file) {
    return _helpers::temporary_cache_path(cache_file);
}

LifecycleError cache_error(const std::filesystem::path& path, std::error_code error) {
    return _helpers::cache_error(path, error);
}

}  // namespace tolvi_policy::lifecycle
