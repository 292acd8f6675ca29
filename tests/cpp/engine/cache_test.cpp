// The per-model cache over throw-away folders: round trip, misses that a put then replaces,
// failures with their exact texts, and forked writers sharing one cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/_helpers/cache.hpp"
#include "support/forked_peak_memory.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::engine::_helpers::cache {
namespace {

namespace fs = std::filesystem;

// The entry file name the tests expect for the key models/a.sql under the root; every test uses
// that one key.
const std::string file_name =
    "695d42f314cfcbdcb1ed69792320d60b55321bd3270eaa721dc8f52f4857757a.json";

class CacheTest : public ::testing::Test {
  protected:
    // The root lies inside the temporary project, so tests can delete target or put a file there
    // to reach the failure paths.
    fs::path root() const { return project_ / "target/vesk-cache"; }
    fs::path file() const { return root() / file_name; }
    // A new Cache on each call, so a hit shows the entry came from disk and not from one object's
    // memory.
    Cache cache() const { return Cache(root()); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes, for comparing the exact envelope text.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Lists the root's entries, so tests can check that nothing such as a temporary file is left
    // beside the entry.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(root())) {
            out.push_back(entry.path().filename().string());
        }
        return out;
    }

    test_support::TemporaryDirectory folder_;
    // Binds to folder_'s path; folder_ is declared first, so it is built before this reference is
    // taken.
    const fs::path& project_ = folder_.path();
    // The first message holds a newline and quotes to exercise escaping; the second fault has an
    // empty remediation.
    std::vector<models::Fault> faults{{"VTRVS001", "models/a.sql", 2, 1, "m\n\"q\"", "r"},
                                      {"VTRVH002", "models/a.sql", 1, 9, "n", ""}};
};

TEST_F(CacheTest, RoundTripWritesTheCanonicalEnvelope) {
    ASSERT_TRUE(cache().put("models/a.sql", "id-1", faults));
    EXPECT_EQ(names(), std::vector<std::string>{file_name});
    // The keys of each object are written in sorted order, and identity and schema sit beside the
    // value.
    EXPECT_EQ(
        read(file()),
        R"({"identity":"id-1","schema":1,"value":[)"
        R"({"code":"VTRVS001","column":1,"line":2,"message":"m\n\"q\"","path":"models/a.sql","remediation":"r"},)"
        R"({"code":"VTRVH002","column":9,"line":1,"message":"n","path":"models/a.sql","remediation":""}]})");
    auto hit = cache().get("models/a.sql", "id-1");
    ASSERT_TRUE(hit);
    // get returns a nested result: the outer level is success or error, and the inner level is hit
    // or miss.
    ASSERT_TRUE(*hit);
    EXPECT_EQ(**hit, faults);
}

TEST_F(CacheTest, MissesThatAPutReplaces) {
    // Each stored text is a miss for id-1: unparsable text, an unknown extra key, another schema
    // number, or another identity.
    const std::vector<std::pair<const char*, std::string>> stored{
        {"not json", "not json"},
        {"extra key", R"({"identity":"id-1","schema":1,"value":[],"x":1})"},
        {"schema 2", R"({"identity":"id-1","schema":2,"value":[]})"},
        {"other identity", R"({"identity":"id-2","schema":1,"value":[]})"},
    };
    // With no root and no file, get still succeeds and reports a miss.
    EXPECT_FALSE(*cache().get("models/a.sql", "id-1"));  // no file at all
    for (const auto& [name, bytes] : stored) {
        fs::create_directories(root());
        std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
        auto miss = cache().get("models/a.sql", "id-1");
        ASSERT_TRUE(miss) << name;
        EXPECT_FALSE(*miss) << name;
        // A miss neither rewrites nor deletes the file; only the put that follows replaces it.
        EXPECT_EQ(read(file()), bytes) << name;  // left untouched
        ASSERT_TRUE(cache().put("models/a.sql", "id-1", faults)) << name;
        EXPECT_EQ(**cache().get("models/a.sql", "id-1"), faults) << name;
    }
    // The array form of the envelope reads too.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << R"([1,"id-1",[]])";
    // The array form is also read as a hit, here with an empty fault list.
    EXPECT_EQ(**cache().get("models/a.sql", "id-1"), std::vector<models::Fault>{});

    // A FIFO is a miss that returns at once, and a put replaces it.
    fs::remove(file());
    // A FIFO with no writer would block an ordinary blocking open for reading, yet get must come
    // back with a miss.
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_FALSE(*cache().get("models/a.sql", "id-1"));
    ASSERT_TRUE(cache().put("models/a.sql", "id-1", faults));
    // The put replaces the FIFO with a regular file instead of writing into the pipe.
    EXPECT_TRUE(fs::is_regular_file(file()));
}

// Nothing a put writes comes near 64 MiB; a bigger file in an entry's place is a miss read no
// further than the bound, whatever size it claims, and the next put replaces it.
TEST_F(CacheTest, OversizedEntriesAreMissesNotReadWhole) {
    fs::create_directories(root());
    struct Case {
        std::string_view name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"a 4 GiB file of one hole",
         [&] {
             std::ofstream(file(), std::ios::binary) << R"({"identity":"id-1","schema":1,)";
             // 4 << 30 is 4 GiB; resize_file extends the file without writing data, so its size is
             // huge while its content is only the short prefix.
             fs::resize_file(file(), std::uintmax_t{4} << 30U);
         }},
        {"a link to a pseudo file that claims no size and never ends",
         [&] { fs::create_symlink("/proc/self/pagemap", file()); }},
    };
    for (const Case& c : cases) {
        // The pagemap case is skipped where that pseudo file does not exist.
        if (c.name.starts_with("a link") && !fs::exists("/proc/self/pagemap")) {
            continue;
        }
        c.place();
        // At most one bound's worth is held, however long the file is.
        EXPECT_EQ(test_support::run_forked_within(192 * 1024,
                                                  [&] {
                                                      auto miss =
                                                          cache().get("models/a.sql", "id-1");
                                                      // The child passes only if get succeeded and
                                                      // reported a miss; an error or a hit both count as
                                                      // failure.
                                                      return miss && !*miss;
                                                  }),
                  test_support::ForkedRun::Within)
            << c.name;
        ASSERT_TRUE(cache().put("models/a.sql", "id-1", faults)) << c.name;
        EXPECT_EQ(**cache().get("models/a.sql", "id-1"), faults) << c.name;
        // Removing the entry lets the next case place its own file from scratch.
        fs::remove(file());
    }
}

TEST_F(CacheTest, Failures) {
    // A directory at the entry's path makes get fail with the system's error text instead of
    // reporting a miss.
    fs::create_directories(file());
    auto directory = cache().get("models/a.sql", "id-1");
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error(), "could not read vesk cache: cache operation failed: " +
                                     file().string() + ": Is a directory (os error 21)");
    fs::remove_all(project_ / "target");

    // A plain file named target makes paths beneath it fail with Not a directory, both for get and
    // for put.
    std::ofstream(project_ / "target") << "x";
    auto not_a_directory = cache().get("models/a.sql", "id-1");
    ASSERT_FALSE(not_a_directory);
    EXPECT_EQ(not_a_directory.error(), "could not read vesk cache: cache operation failed: " +
                                           file().string() + ": Not a directory (os error 20)");
    // The put's error names the root, not the entry, because it fails while making the root's
    // folders.
    auto put_under_file = cache().put("models/a.sql", "id-1", faults);
    ASSERT_FALSE(put_under_file);
    EXPECT_EQ(put_under_file.error(), "could not write vesk cache: cache operation failed: " +
                                          root().string() + ": Not a directory (os error 20)");
    fs::remove(project_ / "target");

    // A root holding a NUL byte never reaches the system.
    const Cache refused(project_ / std::string("a\0b", 3));
    const auto nul = refused.get("models/a.sql", "id-1");
    ASSERT_FALSE(nul);
    EXPECT_TRUE(nul.error().ends_with(": file name contained an unexpected NUL byte"))
        << nul.error();

    // A directory at the file's path, empty or not, stays, and no temporary file is left.
    for (const bool filled : {false, true}) {
        // Put fails over a directory at the entry's path, whether that directory is empty or
        // filled, and must leave it in place.
        fs::create_directories(file());
        if (filled) {
            std::ofstream(file() / "inner") << "x";
        }
        auto over_directory = cache().put("models/a.sql", "id-1", faults);
        ASSERT_FALSE(over_directory);
        EXPECT_TRUE(over_directory.error().starts_with(
            "could not write vesk cache: cache operation failed: " + file().string() + ": "))
            << over_directory.error();
        EXPECT_TRUE(fs::is_directory(file()));
        // Only the directory remains in the root, so any temporary file the failed put made is
        // gone.
        EXPECT_EQ(names(), std::vector<std::string>{file_name});
        fs::remove_all(file());
    }
}

TEST_F(CacheTest, OneCacheMakesItsRootAgainWhenItIsGone) {
    Cache kept(root());
    // A get on a missing root is a miss and creates nothing on disk.
    EXPECT_FALSE(*kept.get("models/a.sql", "id-1"));
    EXPECT_FALSE(fs::exists(project_ / "target")) << "nothing is made before the first put";

    // Deleting the cache between two puts is safe, also when another process makes the folder
    // again meanwhile: the next put writes where the root's path leads.
    const std::vector<std::pair<const char*, std::function<void()>>> deletions{
        {"nothing deleted", [] {}},
        {"target deleted", [&] { fs::remove_all(project_ / "target"); }},
        {"root deleted and made again",
         [&] {
             fs::remove_all(root());
             fs::create_directories(root());
         }},
    };
    // Each round puts, runs one deletion, then puts again under a new identity, so the reread
    // proves the second put landed under the root.
    for (const auto& [name, deletion] : deletions) {
        ASSERT_TRUE(kept.put("models/a.sql", "id-1", faults)) << name;
        deletion();
        const std::string identity = std::string("after ") + name;
        ASSERT_TRUE(kept.put("models/a.sql", identity, faults)) << name;
        EXPECT_EQ(names(), std::vector<std::string>{file_name}) << name;
        // A separate Cache reads the entry back, so the hit comes from the file.
        EXPECT_EQ(**Cache(root()).get("models/a.sql", identity), faults) << name;
    }

    // A file in the root's place fails as making the root does, and the same cache recovers
    // once it is gone.
    fs::remove_all(project_ / "target");
    std::ofstream(project_ / "target") << "x";
    // The same Cache that made its root earlier now fails while target is a file, and succeeds
    // once the file is removed.
    auto blocked = kept.put("models/a.sql", "id-1", faults);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), "could not write vesk cache: cache operation failed: " +
                                   root().string() + ": Not a directory (os error 20)");
    fs::remove(project_ / "target");
    ASSERT_TRUE(kept.put("models/a.sql", "id-1", faults));
    EXPECT_EQ(names(), std::vector<std::string>{file_name});
}

TEST_F(CacheTest, ForkedWritersNeverSeeAForeignOrTornEntry) {
    // Eight processes run 500 get/put rounds each over 20 keys, so several writers race on the
    // same files.
    constexpr int children = 8;
    constexpr int rounds = 500;
    std::vector<pid_t> pids;
    for (int child = 0; child < children; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports only through its exit status, and _exit skips the exit handlers of the
        // forked copy of the test process.
        if (pid == 0) {
            int bad = 0;
            for (int round = 0; round < rounds; ++round) {
                // round % 20 spreads the rounds over models/m0.sql to models/m19.sql.
                const std::string key = "models/m" + std::to_string(round % 20) + ".sql";
                // The parity of child + round picks the identity. For example, in round 0 child 0
                // writes even while child 1 writes odd.
                const std::string identity = (child + round) % 2 == 0 ? "even" : "odd";
                std::vector<models::Fault> own{{"VTRVS001", key, 1, 1, identity, ""}};
                auto got = cache().get(key, identity);
                // An error, or a hit whose faults differ from this child's own for that identity,
                // is bad; a miss is fine, since another child may hold the other identity.
                if (!got || (*got && **got != own)) {
                    ++bad;
                }
                if (!cache().put(key, identity, own)) {
                    ++bad;
                }
            }
            ::_exit(bad == 0 ? 0 : 1);
        }
        pids.push_back(pid);
    }
    for (const pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Each child must exit normally with status 0, meaning none of its rounds counted as bad.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
}  // namespace vesk::engine::_helpers::cache
