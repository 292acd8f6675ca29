/*
 * Derives cache file names and cache error values. An entry's file is named by the SHA-256 hex of
 * its key. Its temporary file adds the process id, a per-thread number and the wall-clock time in
 * nanoseconds, so writers in different processes or threads get different names.
 */
#include "tolvi_policy/lifecycle/_helpers/cache.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "digest/sha256.hpp"
#include "text/fill.hpp"
#include "text/os_error.hpp"

namespace tolvi_policy::lifecycle::_helpers {

namespace {

using vesk::text::fill;

std::uint64_t current_thread_number() {
    static std::atomic<std::uint64_t> next_number{1};
    // Each thread takes the next number, counting from 1, on its first call, and keeps it; relaxed
    // order suffices because only the counter's atomicity matters.
    thread_local const std::uint64_t number = next_number.fetch_add(1, std::memory_order_relaxed);
    return number;
}

// Whole nanoseconds since the Unix epoch by the wall clock; a clock set before the epoch reads 0.
std::int64_t wall_clock_nanoseconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
    // The clamp keeps a negative count from appearing in the file name.
    return nanoseconds.count() < 0 ? 0 : nanoseconds.count();
}

}  // namespace

std::filesystem::path cache_path(const std::filesystem::path& directory, std::string_view key) {
    return directory / (vesk::digest::sha256_hex(key) + ".json");
}

std::string current_thread_text() {
    return fill("ThreadId({})", current_thread_number());
}

std::filesystem::path temporary_cache_path(const std::filesystem::path& cache_file) {
    std::filesystem::path temporary = cache_file;
    // replace_extension puts the suffix in place of ".json": abc.json becomes
    // abc.4242-ThreadId(3)-N.tmp.
    temporary.replace_extension(fill("{}-{}-{}.tmp", static_cast<std::int64_t>(::getpid()),
                                     current_thread_text(), wall_clock_nanoseconds()));
    return temporary;
}

LifecycleError cache_error(const std::filesystem::path& path, std::error_code error) {
    // Only the system and generic categories carry OS error numbers; every other category uses its
    // own message.
    const bool from_os =
        error.category() == std::system_category() || error.category() == std::generic_category();
    const std::string detail = from_os ? vesk::text::os_error_text(error.value()) : error.message();
    return LifecycleError::CacheOperationFailed{fill("{}: {}", path.native(), detail)};
}

}  // namespace tolvi_policy::lifecycle::_helpers
