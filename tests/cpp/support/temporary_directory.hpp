// A throw-away directory for tests that touch the disk, removed with everything in it when the
// object goes. Failures are built from shapes (dangling links, directories in a file's place),
// never from permission bits, since tests may run as the superuser.
//
//   TemporaryDirectory project;
//   project.write("models/a.sql", "select 1");
//   project.link("models/b.sql", "a.sql");
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vesk::test_support {

class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary directory";
        }
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string string() const { return path_.string(); }
    [[nodiscard]] std::string operator/(std::string_view relative) const {
        return (path_ / relative).string();
    }

    // Writes the file with exactly these bytes, creating its parent directories.
    void write(std::string_view relative, std::string_view content) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    void make_directory(std::string_view relative) const {
        std::filesystem::create_directories(path_ / relative);
    }

    // A symbolic link at `relative` whose text is `target` (which need not exist).
    void link(std::string_view relative, std::string_view target) const {
        const std::filesystem::path at = path_ / relative;
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_symlink(target, at);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace vesk::test_support
