/*
 * Checks how cache files are named and how cache failures are reported. cache_path joins the cache
 * directory with a 64-character hex digest of the raw key bytes and adds ".json".
 * temporary_cache_path builds a sibling name from that digest, the process id,
 * current_thread_text() and a run of digits, ending in ".tmp". cache_error wraps an OS error code
 * and a path into a LifecycleError.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tolvi_policy/lifecycle/_helpers/cache.hpp"

namespace {

using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::_helpers::cache_error;
using tolvi_policy::lifecycle::_helpers::cache_path;
using tolvi_policy::lifecycle::_helpers::current_thread_text;
using tolvi_policy::lifecycle::_helpers::temporary_cache_path;

// Each expected name is a digest followed by ".json". The directory is joined unchanged, so only
// the file name depends on the key.
TEST(CachePathTest, NamesTheFileByTheDigestOfTheRawKey) {
    struct Case {
        std::string name;
        std::string key;
        std::string expected_file;
    };
    const std::vector<Case> cases = {
        {"plain key", "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json"},
        // Hashed byte for byte: a JSON form would have added quotes around the key.
        {"quotes are not added", "\"abc\"",
         "6cc43f858fbb763301637b5af970e2a46b46f461f27e5a0f41e009c59b827b25.json"},
        {"empty key", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.json"},
    };
    for (const Case& c : cases) {
        const auto path = cache_path("/p/target/vesk-cache", c.key);
        EXPECT_EQ(path, std::filesystem::path("/p/target/vesk-cache") / c.expected_file) << c.name;
    }
}

TEST(TemporaryCachePathTest, KeepsDirectoryAndDigestAndEndsInTmp) {
    const auto file = cache_path("/p/target/vesk-cache", "abc");
    const auto temporary = temporary_cache_path(file);
    EXPECT_EQ(temporary.parent_path(), file.parent_path());

    const std::string name = temporary.filename().string();
    const std::string digest = file.stem().string();
    // For key "abc" the name must start with "<digest>.<pid>-<thread text>-". The digest is the
    // stem of the final file, which is its name without ".json".
    const std::string expected_start =
        digest + "." + std::to_string(::getpid()) + "-" + current_thread_text() + "-";
    ASSERT_EQ(name.substr(0, expected_start.size()), expected_start);
    ASSERT_TRUE(name.ends_with(".tmp"));
    // Removes the prefix and the 4 characters of ".tmp". The middle part that remains must be
    // non-empty and made only of decimal digits.
    const std::string nanoseconds =
        name.substr(expected_start.size(), name.size() - expected_start.size() - 4);
    ASSERT_FALSE(nanoseconds.empty());
    EXPECT_EQ(nanoseconds.find_first_not_of("0123456789"), std::string::npos) << nanoseconds;
    EXPECT_FALSE(name.ends_with(".json"));
}

TEST(TemporaryCachePathTest, ThreadsWritingOneKeyNeverShareATemporaryName) {
    const auto file = cache_path("/c", "models/a.sql");
    constexpr int thread_count = 8;
    std::vector<std::string> names(thread_count);
    std::vector<std::string> thread_texts(thread_count);
    {
        // The jthreads join when this block ends, so every slot is written before the checks
        // below. Each thread writes only its own index, so the vectors need no lock.
        std::vector<std::jthread> threads;
        for (int i = 0; i < thread_count; ++i) {
            threads.emplace_back([&, i] {
                names[i] = temporary_cache_path(file).filename().string();
                thread_texts[i] = current_thread_text();
            });
        }
    }
    // Eight distinct names for the same key in the same process show that the thread text keeps
    // concurrent temporary files apart.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(std::set<std::string>(thread_texts.begin(), thread_texts.end()).size(),
              thread_texts.size());
    for (const std::string& text : thread_texts) {
        EXPECT_TRUE(text.starts_with("ThreadId(") && text.ends_with(")")) << text;
    }
    // A thread keeps its number for its whole life.
    EXPECT_EQ(current_thread_text(), current_thread_text());
}

// The error text is the path, a colon, the OS message and "(os error N)", where EACCES gives 13.
// display() puts "cache operation failed: " in front of that text.
TEST(CacheErrorTest, ShowsThePathAndTheOperatingSystemText) {
    const LifecycleError error =
        cache_error("/p/target/vesk-cache", std::error_code(EACCES, std::generic_category()));
    EXPECT_EQ(error, LifecycleError(LifecycleError::CacheOperationFailed{
                         "/p/target/vesk-cache: Permission denied (os error 13)"}));
    EXPECT_EQ(error.display(),
              "cache operation failed: /p/target/vesk-cache: Permission denied (os error 13)");
}

}  // namespace
