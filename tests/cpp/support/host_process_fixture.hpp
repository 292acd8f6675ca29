// A temporary folder for the scripts a custom-host test runs, and the check that no child
// process of the test outlives it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle::testing {

inline std::string text_of(const LifecycleError& error) {
    return error.display();
}

class HostProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    void TearDown() override {
        // Every child must have been reaped by the run itself: no zombie may be left.
        int status = 0;
        EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child process was left unreaped";
        EXPECT_EQ(errno, ECHILD);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Writes an executable shell script and returns its path.
    std::string script(const std::string& name, const std::string& body) {
        const auto path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::string read(const std::string& name) const {
        std::ifstream in(folder_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Waits until `name` holds a process id, and returns it (0 when it never appears).
    pid_t written_pid(const std::string& name) const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::string text = read(name);
            if (!text.empty() && text.back() == '\n') {
                return static_cast<pid_t>(std::stol(text));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{10});
        }
        return 0;
    }

    // Whether no living process is left in `group`. A killed member may linger briefly as a
    // zombie of whoever adopted it, which is not ours to reap, so only living ones count, and
    // a SIGKILL just sent is given a moment to land.
    static bool group_is_gone(pid_t group) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (living_members(group) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds{10});
        }
        return false;
    }

    static int living_members(pid_t group) {
        int living = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream in(entry.path() / "stat");
            const std::string stat(std::istreambuf_iterator<char>(in), {});
            const auto end_of_name = stat.rfind(')');
            if (end_of_name == std::string::npos) {
                continue;  // the process ended while we looked
            }
            // After the name: state, parent id, process group id.
            std::istringstream fields(stat.substr(end_of_name + 1));
            char state = 0;
            long parent = 0;
            long process_group = 0;
            fields >> state >> parent >> process_group;
            if (process_group == group && state != 'Z' && state != 'X') {
                ++living;
            }
        }
        return living;
    }

    std::filesystem::path folder_;
};

}  // namespace tolvi_policy::lifecycle::testing
