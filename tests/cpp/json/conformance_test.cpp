// The public parser conformance suite: every y_ file is accepted, every n_ file rejected, and no
// i_ file crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "json/main.hpp"
#include "support/read_file.hpp"

namespace json = vesk::json;

namespace {

// Each file is read whole and parsed as a generic value; only the name prefix decides what is
// expected.
TEST(Conformance, ParsingSuite) {
    const std::filesystem::path folder =
        std::filesystem::path(VESK_SHARED_DIR) / "corpora" / "json" / "test_parsing";
    // A missing corpus directory skips the test instead of failing it.
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "conformance suite not found at " << folder;
    }
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string text = vesk::test_support::read_file(entry.path());
        const auto value = json::read_value(text);
        // Files with any other prefix, i_ included, are parsed and counted, but their result is
        // not checked.
        if (name.starts_with("y_")) {
            EXPECT_TRUE(value) << name << ": " << value.error();
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(value) << name << " was accepted";
        }
        ++checked;
    }
    // The count guards against a nearly empty folder passing without checking anything.
    EXPECT_GT(checked, 300);
}

}  // namespace
