// The public TOML conformance suite run through the project-file loader: every document of the
// TOML 1.1.0 list, placed as a project file that has no `vesk` table, must load to the default
// configuration when valid and fail with the load frame when invalid.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "configuration/main.hpp"
#include "json/main.hpp"
#include "support/read_file.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::configuration {
namespace {

// The project file inside a project directory.
constexpr std::string_view project_file = "vantorel_project.toml";

// Where the parser we use (in its TOML 1.1 mode) accepts more than TOML 1.1.0 (it rejects
// nothing that TOML 1.1.0 allows):
// - invalid/key/special-character.toml: a bare key made of a non-ASCII letter (Greek mu); the
//   parser's 1.1 mode takes Unicode letters in bare keys, TOML 1.1.0 allows only A-Za-z0-9_-.
// Two more extensions of that mode have no case in the list, and are pinned in the test below:
// hexadecimal floats ("0x1p3") and "+" inside bare keys.
const std::set<std::string, std::less<>> accepted_although_invalid = {
    "invalid/key/special-character.toml",
};

TEST(TomlConformance, VersionOnePointOneDocuments) {
    const std::filesystem::path root = VESK_SHARED_DIR "/corpora/toml/tests";
    if (!std::filesystem::exists(root / "files-toml-1.1.0")) {
        GTEST_SKIP() << "the TOML conformance suite is not present under " << root;
    }
    const std::string default_json = json::write_compact(models::VeskConfig{});
    test_support::TemporaryDirectory project;
    const std::string frame = "could not load vesk config from " + project / project_file + ": ";

    std::istringstream list(test_support::read_file(root / "files-toml-1.1.0"));
    std::size_t valid = 0;
    std::size_t invalid = 0;
    for (std::string name; std::getline(list, name);) {
        if (!name.ends_with(".toml")) {
            continue;
        }
        project.write(project_file, test_support::read_file(root / name));
        const auto loaded = load_config_json(project.string());
        if (name.starts_with("valid/")) {
            ++valid;
            ASSERT_TRUE(loaded.has_value()) << name << "\n" << loaded.error();
            EXPECT_EQ(*loaded, default_json) << name;
        } else if (accepted_although_invalid.contains(name)) {
            EXPECT_TRUE(loaded.has_value()) << name << " is now rejected: update the list";
        } else {
            ++invalid;
            ASSERT_FALSE(loaded.has_value()) << name;
            EXPECT_TRUE(loaded.error().starts_with(frame)) << name << "\n" << loaded.error();
        }
    }
    EXPECT_GT(valid, 200U);
    EXPECT_GT(invalid, 200U);
}

TEST(TomlConformance, ExtensionsBeyondVersionOnePointOne) {
    test_support::TemporaryDirectory project;
    for (std::string_view document : {"x = 0x1p3\n", "a+b = 1\n", "\xce\xbc = 1\n"}) {
        project.write(project_file, document);
        EXPECT_TRUE(load_config_json(project.string()).has_value()) << document;
    }
}

}  // namespace
}  // namespace vesk::configuration
