// Real analytics SQL: every TPC-H and TPC-DS query of the shared corpus parses as one query.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sql/main.hpp"

namespace vesk::sql {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpus_files() {
    std::vector<fs::path> files;
    const fs::path root = fs::path(VESK_SHARED_DIR) / "corpora" / "sql";
    if (!fs::is_directory(root)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sql") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(SqlCorpus, EveryQueryParsesAsOneQueryStatement) {
    const auto files = corpus_files();
    if (files.empty()) {
        GTEST_SKIP() << "shared SQL corpus not found under " << VESK_SHARED_DIR;
    }
    EXPECT_GE(files.size(), 70u);
    for (const fs::path& file : files) {
        const std::string text = read_file(file);
        auto parsed = parse_sql(text);
        ASSERT_TRUE(parsed.has_value()) << file.filename() << ": " << parsed.error().message;
        ASSERT_EQ(parsed->statements().size(), 1u) << file.filename();
        EXPECT_NE(node_cast<Query>(parsed->statements()[0]), nullptr) << file.filename();
    }
}

}  // namespace
}  // namespace vesk::sql
