// Real analytics SQL: every TPC-H and TPC-DS query of the shared corpus, and every model of the
// analytics-style model set in tests/cpp/sql/models, parses as one query.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sql/main.hpp"
#include "support/read_file.hpp"

namespace vesk::sql {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

std::vector<fs::path> sql_files(const fs::path& root) {
    std::vector<fs::path> files;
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

std::vector<fs::path> corpus_files() {
    return sql_files(fs::path(VESK_SHARED_DIR) / "corpora" / "sql");
}

std::vector<fs::path> model_files() {
    return sql_files(fs::path(VESK_SOURCE_DIR) / "tests" / "cpp" / "sql" / "models");
}

// render(parse(render(q))) == render(q) for every statement of the file.
void expect_fixed_point(const fs::path& file, const ParsedSql& parsed) {
    for (const Node* statement : parsed.statements()) {
        const std::string first = render(*statement);
        auto again = parse_sql(first);
        ASSERT_TRUE(again.has_value()) << file.filename() << ": " << again.error().message << "\n"
                                       << first;
        ASSERT_EQ(again->statements().size(), 1u) << file.filename();
        EXPECT_EQ(render(*again->statements()[0]), first) << file.filename();
    }
}

TEST(SqlCorpus, EveryQueryParsesAsOneQueryAndRendersToAFixedPoint) {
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
        expect_fixed_point(file, *parsed);
    }
}

}  // namespace
}  // namespace vesk::sql

namespace vesk::sql {
namespace {

TEST(ModelSet, EveryModelParsesWithItsCtesAndRendersToAFixedPoint) {
    const auto files = model_files();
    ASSERT_GE(files.size(), 8u);
    for (const fs::path& file : files) {
        const std::string text = read_file(file);
        auto parsed = parse_sql(text);
        ASSERT_TRUE(parsed.has_value()) << file.filename() << ": " << parsed.error().message;
        ASSERT_EQ(parsed->statements().size(), 1u) << file.filename();
        const auto* query = node_cast<Query>(parsed->statements()[0]);
        ASSERT_NE(query, nullptr) << file.filename();
        ASSERT_NE(query->with, nullptr) << file.filename();
        EXPECT_GE(query->with->ctes.size(), 2u) << file.filename();
        expect_fixed_point(file, *parsed);
    }
}

TEST(ModelSet, ImportCtesReadDependencyCalls) {
    const std::string text = read_file(fs::path(VESK_SOURCE_DIR) / "tests" / "cpp" / "sql" /
                                       "models" / "int_customer_orders.sql");
    auto parsed = parse_sql(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    const auto* query = node_cast<Query>(parsed->statements()[0]);
    ASSERT_NE(query, nullptr);
    const Cte& orders = query->with->ctes[0];
    EXPECT_EQ(orders.alias.text, "orders");
    EXPECT_EQ(orders.alias.position, (Position{1, 6}));
    const auto* select = node_cast<Select>(orders.query->body);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->position, (Position{2, 5}));
    ASSERT_EQ(select->projection.size(), 1u);
    EXPECT_EQ(select->projection[0].kind, SelectItemKind::Wildcard);
    EXPECT_EQ(select->projection[0].star, (Position{2, 12}));
    const auto* ref = node_cast<TableRef>(select->from[0].relation);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->name[0].text, "__ref");
    EXPECT_TRUE(ref->has_args);
    EXPECT_EQ(ref->position, (Position{2, 19}));

    const Cte& joined = query->with->ctes.back();
    EXPECT_EQ(joined.alias.text, "joined");
    const auto* terminal = node_cast<Select>(query->body);
    ASSERT_NE(terminal, nullptr);
    const auto* from = node_cast<TableRef>(terminal->from[0].relation);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->name[0].text, "joined");
    EXPECT_FALSE(from->has_args);
}

}  // namespace
}  // namespace vesk::sql
