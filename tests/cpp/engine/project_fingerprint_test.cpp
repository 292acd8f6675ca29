#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "digest/sha256.hpp"
#include "engine/_helpers/evaluation.hpp"
#include "support/forked_peak_memory.hpp"
#include "support/small_stack.hpp"
#include "support/temporary_directory.hpp"
#include "text/utf8.hpp"

namespace vesk::engine::_helpers::evaluation {

void PrintTo(const DirectoryAlias& alias, std::ostream* out) {
    *out << alias.relative << " -> " << alias.first;
}

namespace {

using namespace std::string_literals;
using test_support::TemporaryDirectory;

// The fingerprint, or "error: " and the message.
std::string fingerprint(const std::string& project_dir, const models::EvaluateRequest& request) {
    const auto result = fingerprint_project(project_dir, request);
    return result ? *result : "error: " + result.error();
}

std::string fingerprint(const std::string& project_dir) {
    return fingerprint(project_dir, models::EvaluateRequest{});
}

// The fingerprint of a request without facts over files whose relative paths and bytes,
// concatenated in path order, are `fed`.
std::string expected_fingerprint(std::string_view fed) {
    digest::Sha256 hash;
    hash.update(fed);
    const auto seed = hash.finish();
    return digest::sha256_hex(std::string(reinterpret_cast<const char*>(seed.data()), seed.size()) +
                              "[[],[],[],[]]");
}

TEST(ProjectFingerprint, Values) {
    EXPECT_EQ(fingerprint_request_facts("abc", {}),
              "6337b62b2b954c25f66ee635cc7f9c284ea69faff1c3348bc8d39c9ff86ac1da");

    TemporaryDirectory empty;
    EXPECT_EQ(fingerprint(empty.string()),
              "ed09eaebeb51acc0391269ff9b0e391427b2f000bf7239098ece66e5f85601f3");

    // "a/b.sql" sorts before "a.b.sql": "/" ranks below ".".
    TemporaryDirectory pair;
    pair.write("a.b.sql", "2");
    pair.write("a/b.sql", "1");
    EXPECT_EQ(fingerprint(pair.string()),
              "33ef9d25fbb25fe0645ba004a366c9ce168e7fd1abce332b78d801094b2414ff");
}

void write_baseline(const TemporaryDirectory& project) {
    project.write("vantorel_project.toml", "[vesk]\n");
    project.write("models/a.sql", "select 1");
    project.write("macros/m.py", "x = 1");
    project.make_directory("sub");
}

TEST(ProjectFingerprint, WhatChangesIt) {
    struct Case {
        std::string_view name;
        std::function<void(const TemporaryDirectory&, models::EvaluateRequest&)> change;
        bool changes_fingerprint;
    };
    const auto add = [](std::string_view path) {
        return [path](const TemporaryDirectory& project, models::EvaluateRequest&) {
            project.write(path, "1");
        };
    };
    const auto link = [](std::string_view path, std::string_view target) {
        return [path, target](const TemporaryDirectory& project, models::EvaluateRequest&) {
            project.link(path, target);
        };
    };
    const Case cases[] = {
        {"a rename",
         [](const TemporaryDirectory& project, models::EvaluateRequest&) {
             std::filesystem::rename(project / "models/a.sql", project / "models/b.sql");
         },
         true},
        {"one byte",
         [](const TemporaryDirectory& project, models::EvaluateRequest&) {
             project.write("models/a.sql", "select 2");
         },
         true},
        {"a new x.sql", add("x.sql"), true},
        {"a hidden directory's file", add(".hidden/x.py"), true},
        {"a name with two dots", add("a.b.sql"), true},
        {"a yaml file deep down", add("sub/deeper/x.yaml"), true},
        {"one more public enum",
         [](const TemporaryDirectory&, models::EvaluateRequest& request) {
             models::Declaration declaration;
             declaration.name = "status";
             request.public_enums.push_back(declaration);
         },
         true},
        {"an upper-case extension", add("x.SQL"), false},
        {"a markdown file", add("README.md"), false},
        {"a JSON file", add("data.json"), false},
        {"a name that is only an extension", add(".sql"), false},
        {"under target", add("target/y.sql"), false},
        {"under a nested target", add("sub/target/z.py"), false},
        {"a FIFO",
         [](const TemporaryDirectory& project, models::EvaluateRequest&) {
             ASSERT_EQ(::mkfifo((project / "p.sql").c_str(), 0600), 0);
         },
         false},
        {"a link back to the project directory", link("loop", "."), false},
        {"a link back from below", link("sub/up", ".."), false},
        {"a link to an endless device", link("z.sql", "/dev/zero"), false},
        {"a changed request model",
         [](const TemporaryDirectory&, models::EvaluateRequest& request) {
             models::Model model;
             model.relative_path = "models/a.sql";
             request.models.push_back(model);
         },
         false},
    };

    TemporaryDirectory baseline_project;
    write_baseline(baseline_project);
    const std::string baseline = fingerprint(baseline_project.string());
    ASSERT_EQ(baseline.size(), 64U) << baseline;
    for (const Case& c : cases) {
        TemporaryDirectory project;
        write_baseline(project);
        models::EvaluateRequest request;
        c.change(project, request);
        const std::string changed = fingerprint(project.string(), request);
        ASSERT_EQ(changed.size(), 64U) << c.name << ": " << changed;
        EXPECT_EQ(changed != baseline, c.changes_fingerprint) << c.name;
    }
}

TEST(CollectPolicyFiles, LinksAreFollowedButNotRoundACycle) {
    TemporaryDirectory outer;
    outer.write("shared/y.sql", "1");
    outer.write("project/sub/x.sql", "1");
    outer.link("project/alias", "sub");                // the same tree twice, no cycle
    outer.link("project/shared", "../shared");         // a directory outside the project
    outer.link("project/sub/again", "../../project");  // back to the top: a cycle
    outer.link("project/sub/self", ".");
    outer.link("project/dangling.sql", "gone.sql");  // kept, so that reading it fails

    auto found = collect_policy_files(outer / "project");
    ASSERT_TRUE(found.has_value()) << found.error();
    std::ranges::sort(found->files);
    // "alias" comes first in path order, so the tree is walked under that name.
    EXPECT_EQ(found->files,
              (std::vector<std::string>{"alias/x.sql", "dangling.sql", "shared/y.sql"}));
    EXPECT_EQ(found->aliases, (std::vector<DirectoryAlias>{{"sub", "alias"}}));
}

// Two links per level to the next one make 2^30 paths through 31 directories (a walk per path
// would not end within a day); each directory is walked once, and the deepest path to one
// still resolves through fewer links than the system allows.
TEST(CollectPolicyFiles, BranchingLinksCostWhatIsOnDisk) {
    constexpr int levels = 30;
    TemporaryDirectory outer;
    for (int level = 0; level <= levels; ++level) {
        const std::string here = "levels/" + std::to_string(level);
        outer.write(here + "/x.sql", std::to_string(level));
        if (level < levels) {
            const std::string next = "../" + std::to_string(level + 1);
            outer.link(here + "/a", next);
            outer.link(here + "/b", next);
        }
    }
    outer.link("project/tree", "../levels/0");

    auto found = collect_policy_files(outer / "project");
    ASSERT_TRUE(found.has_value()) << found.error();
    std::vector<std::string> files;
    std::vector<DirectoryAlias> aliases;
    std::string walked = "tree";
    for (int level = 0; level <= levels; ++level) {
        files.push_back(walked + "/x.sql");
        if (level < levels) {
            aliases.push_back(DirectoryAlias{walked + "/b", walked + "/a"});
            walked += "/a";
        }
    }
    std::ranges::sort(found->files);
    std::ranges::sort(files);
    EXPECT_EQ(found->files, files);
    std::ranges::sort(found->aliases, {}, &DirectoryAlias::relative);
    std::ranges::sort(aliases, {}, &DirectoryAlias::relative);
    EXPECT_EQ(found->aliases, aliases);

    // An edit at the bottom, or one branch fewer, still changes the fingerprint.
    const std::string before = fingerprint(outer / "project");
    ASSERT_EQ(before.size(), 64U) << before;
    outer.write("levels/30/x.sql", "changed");
    const std::string edited = fingerprint(outer / "project");
    EXPECT_NE(edited, before);
    std::filesystem::remove(outer.path() / "levels/7/b");
    const std::string pruned = fingerprint(outer / "project");
    EXPECT_NE(pruned, edited);
    EXPECT_EQ(pruned.size(), 64U) << pruned;
}

// Each directory of "store" links to the next one, so the walk, in name order, first meets the
// last one 60 links down from "store/d0": further than the system resolves in one path. Every
// directory is walked and read once, under its chain path; its direct name is an alias.
TEST(CollectPolicyFiles, LinkChainsLongerThanOnePathResolves) {
    constexpr int last = 60;
    TemporaryDirectory project;
    for (int i = 0; i <= last; ++i) {
        const std::string here = "store/d" + std::to_string(i);
        project.write(here + "/x.sql", std::to_string(i));
        if (i < last) {
            project.link(here + "/next", "../d" + std::to_string(i + 1));
        }
    }

    auto found = collect_policy_files(project.string());
    ASSERT_TRUE(found.has_value()) << found.error();
    std::vector<std::string> files;
    std::vector<DirectoryAlias> aliases;
    std::string chain = "store/d0";
    for (int i = 0; i <= last; ++i) {
        files.insert(files.begin(), chain + "/x.sql");  // the deepest comes first
        if (i > 0) {
            aliases.push_back(DirectoryAlias{"store/d" + std::to_string(i), chain});
        }
        chain += "/next";
    }
    EXPECT_EQ(found->files, files);
    std::ranges::sort(aliases, {}, &DirectoryAlias::relative);
    EXPECT_EQ(found->aliases, aliases);

    // Files first ("d0" before "d1"), each with the number its directory holds.
    std::string fed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        fed += files[i] + std::to_string(last - static_cast<int>(i));
    }
    for (const DirectoryAlias& alias : aliases) {
        fed += alias.relative + '\0' + alias.first;
    }
    EXPECT_EQ(fingerprint(project.string()), expected_fingerprint(fed));
}

TEST(ProjectFingerprint, ProjectDirectorySpellings) {
    TemporaryDirectory outer;
    outer.write("p/q/models/a.sql", "1");
    const std::string plain = fingerprint(outer / "p/q");
    ASSERT_EQ(plain, expected_fingerprint("models/a.sql1"));
    EXPECT_EQ(fingerprint(outer / "p/q/"), plain);
    EXPECT_EQ(fingerprint(outer.string() + "/p//q"), plain);

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(outer.path() / "p/q");
    const std::string here = fingerprint(".");
    std::filesystem::current_path(previous);
    EXPECT_EQ(here, plain);
}

TEST(ProjectFingerprint, Failures) {
    TemporaryDirectory project;
    project.write("file", "");
    EXPECT_EQ(fingerprint(project / "gone"),
              "error: could not read vesk project directory: No such file or directory (os error "
              "2)");
    EXPECT_EQ(fingerprint(project / "file"),
              "error: could not read vesk project directory: Not a directory (os error 20)");

    project.link("x.sql", "nowhere");
    EXPECT_EQ(fingerprint(project.string()), "error: could not fingerprint vesk project file " +
                                                 (project / "x.sql") +
                                                 ": No such file or directory (os error 2)");
}

// A policy file that links to a pseudo file holding more than its size says (the pagemap of the
// reading process, 256 GiB of it) fails at the first chunk instead of being read to its end.
TEST(ProjectFingerprint, APseudoFileFailsAtOnce) {
    if (::access("/proc/self/pagemap", R_OK) != 0) {
        GTEST_SKIP() << "/proc/self/pagemap is not readable here";
    }
    TemporaryDirectory project;
    project.write("models/a.sql", "1");
    project.link("models/z.sql", "/proc/self/pagemap");
    EXPECT_EQ(fingerprint(project.string()), "error: could not fingerprint vesk project file " +
                                                 (project / "models/z.sql") +
                                                 ": the file changed while it was read");
}

// A file swapped again and again for a link to an endless device: the listing skips the link,
// and a read that meets it fails, so every call ends at once with one of three answers.
TEST(ProjectFingerprint, AFileSwappedForADeviceLinkNeverHangs) {
    if (::access("/dev/zero", R_OK) != 0) {
        GTEST_SKIP() << "/dev/zero is not readable here";
    }
    TemporaryDirectory project;
    project.write("models/a.sql", "1");
    project.make_directory("models/.swap");  // a name without extension, never a policy file
    const std::string with_file = [&] {
        project.write("models/z.sql", "2");
        return fingerprint(project.string());
    }();
    const std::string without = expected_fingerprint("models/a.sql1");
    ASSERT_EQ(with_file, expected_fingerprint("models/a.sql1models/z.sql2"));
    const std::string not_regular = "error: could not fingerprint vesk project file " +
                                    (project / "models/z.sql") + ": not a regular file";

    std::atomic<bool> done = false;
    std::size_t swaps = 0;
    std::thread swapper([&] {
        const std::string file = project / "models/.swap/file";
        const std::string link = project / "models/.swap/link";
        const std::string target = project / "models/z.sql";
        while (!done) {
            std::ofstream(file, std::ios::binary) << "2";
            std::filesystem::rename(file, target);
            std::filesystem::create_symlink("/dev/zero", link);
            std::filesystem::rename(link, target);
            ++swaps;
        }
    });
    std::vector<std::string> unexpected;
    for (int call = 0; call < 500; ++call) {
        std::string result = fingerprint(project.string());
        if (result != with_file && result != without && result != not_regular) {
            unexpected.push_back(std::move(result));
        }
    }
    done = true;
    swapper.join();
    EXPECT_GT(swaps, 0U);
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

// A chain of directories below `top` whose full path is longer than the system allows, made
// and removed through descriptors (a path could not name the bottom), holding one policy file.
class TooDeepForAPath {
  public:
    TooDeepForAPath(const std::string& top, std::size_t levels) : name_(200, 'd') {
        int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t level = 0; level < levels && at >= 0; ++level) {
            ::mkdirat(at, name_.c_str(), 0700);
            const int below = ::openat(at, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = below;
            ++made_;
        }
        if (at >= 0) {
            const int file = ::openat(at, "x.sql", O_WRONLY | O_CREAT, 0600);
            ok_ = file >= 0 && ::write(file, "1", 1) == 1;
            ::close(file);
            ::close(at);
        }
        top_ = top;
    }
    ~TooDeepForAPath() {
        // From the bottom up: each level holds only the one below it (or the file).
        for (std::size_t remaining = made_; remaining > 0; --remaining) {
            int at = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY);
            for (std::size_t level = 1; level < remaining && at >= 0; ++level) {
                const int below = ::openat(at, name_.c_str(), O_RDONLY | O_DIRECTORY);
                ::close(at);
                at = below;
            }
            if (at < 0) {
                return;
            }
            if (remaining == made_) {
                const int bottom = ::openat(at, name_.c_str(), O_RDONLY | O_DIRECTORY);
                ::unlinkat(bottom, "x.sql", 0);
                ::close(bottom);
            }
            ::unlinkat(at, name_.c_str(), AT_REMOVEDIR);
            ::close(at);
        }
    }
    TooDeepForAPath(const TooDeepForAPath&) = delete;
    TooDeepForAPath& operator=(const TooDeepForAPath&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }

  private:
    std::string name_;
    std::string top_;
    std::size_t made_ = 0;
    bool ok_ = false;
};

// An entry whose status cannot be read for any reason but a missing target may be a directory:
// the walk fails instead of passing over what might lie below it.
TEST(ProjectFingerprint, EntriesWhoseStatusFailsEndTheWalk) {
    {
        TemporaryDirectory project;
        project.write("models/a.sql", "1");
        const TooDeepForAPath deep(project / "models", 25);  // over 5,000 bytes of path
        ASSERT_TRUE(deep.ok());
        EXPECT_EQ(fingerprint(project.string()),
                  "error: could not read vesk project entry: File name too long (os error 36)");
    }
    {
        TemporaryDirectory project;
        project.link("loop", "loop");
        EXPECT_EQ(fingerprint(project.string()),
                  "error: could not read vesk project entry: Too many levels of symbolic links "
                  "(os error 40)");
    }
}

TEST(ProjectFingerprint, NamesThatAreNotUtf8) {
    TemporaryDirectory project;
    project.write("a\xff.sql", "1");
    EXPECT_EQ(fingerprint(project.string()), expected_fingerprint("a\xEF\xBF\xBD.sql1"));

    project.link("\xff/b.sql", "nowhere");
    const std::string message = fingerprint(project.string());
    EXPECT_EQ(message, "error: could not fingerprint vesk project file " +
                           (project / "\xEF\xBF\xBD/b.sql") +
                           ": No such file or directory (os error 2)");
    EXPECT_TRUE(text::is_valid_utf8(message));
}

TEST(ProjectFingerprint, DeepTreesWalkWithoutRecursion) {
    TemporaryDirectory project;
    std::string relative;
    for (int level = 0; level < 1000; ++level) {
        relative += "d/";
    }
    project.write(relative + "x.sql", "1");
    std::string result;
    ASSERT_TRUE(test_support::run_on_small_stack(std::size_t{256} << 10U,
                                                 [&] { result = fingerprint(project.string()); }));
    EXPECT_EQ(result, expected_fingerprint(relative + "x.sql1"));

    // Nor does the walk hold a descriptor per level: a tenth of the levels' worth is enough. (The
    // limit is set in a child of its own; its memory is not measured here.)
    EXPECT_EQ(test_support::run_forked_within(1024 * 1024,
                                              [&] {
                                                  const rlimit few{100, 100};
                                                  return ::setrlimit(RLIMIT_NOFILE, &few) == 0 &&
                                                         fingerprint(project.string()) == result;
                                              }),
              test_support::ForkedRun::Within);
}

// Directories "d" inside one another, `levels` deep below `top`, each level (`top` included)
// holding "x.sql" with its depth as content. Made and removed through descriptors, so that no
// long path is resolved again for every level.
class DeepTree {
  public:
    DeepTree(const std::string& top, std::size_t levels) : top_(top) {
        int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t level = 0; level <= levels && at >= 0; ++level) {
            const std::string content = std::to_string(level);
            const int file = ::openat(at, "x.sql", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const bool written = file >= 0 && ::write(file, content.data(), content.size()) ==
                                                  static_cast<ssize_t>(content.size());
            ::close(file);
            int below = -1;
            if (written && level < levels && ::mkdirat(at, "d", 0700) == 0) {
                below = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ++made_;
            }
            ok_ = written && level == levels;
            ::close(at);
            at = below;
        }
    }
    ~DeepTree() {
        int at = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t level = 0; level < made_ && at >= 0; ++level) {
            const int below = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = below;
        }
        // From the bottom up, each level reached through the ".." of the one below it.
        for (std::size_t level = made_ + 1; level > 0 && at >= 0; --level) {
            ::unlinkat(at, "x.sql", 0);
            if (level == 1) {
                break;
            }
            const int above = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = above;
            ::unlinkat(at, "d", AT_REMOVEDIR);
        }
        ::close(at);
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }

    // The directory `level` levels below the top.
    [[nodiscard]] std::string directory(std::size_t level) const {
        std::string path = top_;
        for (std::size_t passed = 0; passed < level; ++passed) {
            path += "/d";
        }
        return path;
    }

    // What the fingerprint of `directory(level)` feeds: the relative paths and contents of the
    // files there and below, in path order, which puts the deepest first.
    [[nodiscard]] std::string fed(std::size_t level) const {
        std::string fed;
        for (std::size_t file = made_ + 1; file-- > level;) {
            std::string relative;
            for (std::size_t passed = level; passed < file; ++passed) {
                relative += "d/";
            }
            fed += relative + "x.sql" + std::to_string(file);
        }
        return fed;
    }

  private:
    std::string top_;
    std::size_t made_ = 0;
    bool ok_ = false;
};

// A caller near its limit of open descriptors still walks a deep tree: the walk gives back the
// levels it keeps open and opens them again by name. The deepest tree is as deep as a path
// naming its last file may be; a path past that fails as it does under any limit. (Each limit
// is set in a child of its own; its memory is not measured here.)
TEST(ProjectFingerprint, DeepTreesWalkUnderALowDescriptorLimit) {
    const auto under_limit = [](rlim_t descriptors, const std::string& project,
                                const std::string& expected) {
        return test_support::run_forked_within(1024 * 1024, [&] {
            const rlimit few{descriptors, descriptors};
            return ::setrlimit(RLIMIT_NOFILE, &few) == 0 && fingerprint(project) == expected;
        });
    };
    TemporaryDirectory project;
    // "/" and "d/" per level, and "x.sql" at the bottom, within PATH_MAX with its NUL. The
    // shallower tree is the lowest part of the deepest one.
    const std::size_t deepest = (PATH_MAX - 1 - project.string().size() - 1 - 5) / 2;
    const DeepTree tree(project.string(), deepest);
    ASSERT_TRUE(tree.ok());
    const struct {
        std::size_t levels;
        rlim_t descriptors;
    } cases[] = {{600, 32}, {deepest, 16}};
    for (const auto& c : cases) {
        const std::size_t top = deepest - c.levels;
        const std::string expected = expected_fingerprint(tree.fed(top));
        ASSERT_EQ(fingerprint(tree.directory(top)), expected) << c.levels;
        EXPECT_EQ(under_limit(c.descriptors, tree.directory(top), expected),
                  test_support::ForkedRun::Within)
            << c.levels << " levels under a limit of " << c.descriptors;
    }

    TemporaryDirectory other;
    const TooDeepForAPath too_deep(other.string(), 25);  // over 5,000 bytes of path
    ASSERT_TRUE(too_deep.ok());
    const std::string too_long =
        "error: could not read vesk project entry: File name too long (os error 36)";
    ASSERT_EQ(fingerprint(other.string()), too_long);
    EXPECT_EQ(under_limit(16, other.string(), too_long), test_support::ForkedRun::Within);
}

TEST(ProjectFingerprint, BigFilesAreStreamed) {
    TemporaryDirectory project;
    {
        const int fd = ::open((project / "big.sql").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0);  // a hole: no disk used
        ::close(fd);
    }
    EXPECT_EQ(test_support::run_forked_within(
                  16 * 1024, [&] { return fingerprint(project.string()).size() == 64; }),
              test_support::ForkedRun::Within);
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
