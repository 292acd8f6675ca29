#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "digest/sha256.hpp"
#include "engine/_helpers/evaluation.hpp"
#include "support/small_stack.hpp"
#include "support/temporary_directory.hpp"
#include "text/utf8.hpp"

namespace vesk::engine::_helpers::evaluation {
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
    std::ranges::sort(*found);
    EXPECT_EQ(*found, (std::vector<std::string>{"alias/x.sql", "dangling.sql", "shared/y.sql",
                                                "sub/x.sql"}));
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
}

// The peak resident size of this process in KiB, from /proc/self/status; -1 when unknown.
long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

TEST(ProjectFingerprint, BigFilesAreStreamed) {
    TemporaryDirectory project;
    {
        const int fd = ::open((project / "big.sql").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{256} << 20), 0);  // a hole: no disk used
        ::close(fd);
    }
    // A child of its own, so that the peak resident size says what this one call takes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
        const long before = peak_resident_kib();
        const std::string result = fingerprint(project.string());
        const long after = peak_resident_kib();
        if (before < 0 || after < 0 || result.size() != 64) {
            ::_exit(2);
        }
        ::_exit(after - before < 16 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: peak grew by 16 MiB or more; 2: no measurement";
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
