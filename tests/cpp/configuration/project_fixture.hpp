// A throw-away project directory for the loading tests, removed when the fixture goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vesk::configuration::testing {

// Owns a fresh directory under the system temporary directory for one test and deletes it with
// everything inside when the object is destroyed.
class ProjectDir {
  public:
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so after a successful call
    // the pattern holds the name of the directory it created.
    ProjectDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-config-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary directory";
        }
        path_ = pattern;
    }
    // Errors are collected in `ignored`, so the destructor does not throw while deleting.
    ~ProjectDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is disabled so that exactly one object deletes the directory.
    ProjectDir(const ProjectDir&) = delete;
    ProjectDir& operator=(const ProjectDir&) = delete;

    [[nodiscard]] std::string path() const { return path_.string(); }
    [[nodiscard]] std::string file() const { return (path_ / "vantorel_project.toml").string(); }

    // Writes the project file with exactly these bytes.
    void write(std::string_view content) const {
        // Truncation drops any content from an earlier write, and binary mode writes the bytes
        // without newline translation.
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace vesk::configuration::testing
