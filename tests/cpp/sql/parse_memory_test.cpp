// Tree memory shared by parse after parse: what the pool lends and keeps, and trees that do not
// depend on where their memory came from.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sql/_helpers/memory.hpp"
#include "sql/main.hpp"

namespace vesk::sql {
namespace {

std::byte* heap_block(std::size_t size) {
    return static_cast<std::byte*>(::operator new(size));
}

TEST(BlockPool, LendsWhatFitsAndKeepsNoMoreThanItsLimit) {
    _helpers::BlockPool pool(1000);
    std::size_t size = 0;
    EXPECT_EQ(pool.take(10, size), nullptr);  // nothing kept yet

    std::byte* small = heap_block(100);
    std::byte* large = heap_block(800);
    pool.give(large, 800);
    pool.give(small, 100);
    pool.give(heap_block(200), 200);  // past the limit: freed at once

    // Too small for the request, and too large for a request a quarter of its size.
    EXPECT_EQ(pool.take(900, size), nullptr);
    EXPECT_EQ(pool.take(150, size), nullptr);
    // The smallest block that fits.
    EXPECT_EQ(pool.take(90, size), small);
    EXPECT_EQ(size, 100U);
    EXPECT_EQ(pool.take(90, size), nullptr);
    EXPECT_EQ(pool.take(300, size), large);
    EXPECT_EQ(size, 800U);

    pool.give(small, 100);
    pool.close();  // frees what it kept, and whatever comes back later
    EXPECT_EQ(pool.take(90, size), nullptr);
    pool.give(large, 800);
    EXPECT_EQ(pool.take(300, size), nullptr);
}

std::string rendered(const ParsedSql& parsed) {
    std::string out;
    for (const Node* statement : parsed.statements()) {
        out += render(*statement) + ";";
    }
    return out;
}

TEST(ParseMemory, TreesAreTheSameWhereverTheirMemoryComesFrom) {
    std::string wide = "SELECT x0";
    for (int i = 1; i < 20000; ++i) {
        wide += ", \"x\"\"" + std::to_string(i) + "\"";
    }
    const std::vector<std::string> texts{
        "WITH a AS (SELECT 1 AS x) SELECT * FROM a WHERE x = 'it''s'",
        wide + " FROM t",
        "SELECT 1; SELECT f(a, b) OVER (PARTITION BY c) FROM u",
        "SELECT 2",
    };
    std::vector<std::string> expected;
    for (const std::string& text : texts) {
        auto parsed = parse_sql(text);
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
        expected.push_back(rendered(*parsed));
    }

    std::unique_ptr<ParsedSql> kept;
    {
        const ParseMemory memory;
        // Twice over, so that later parses run on blocks of earlier ones.
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                auto parsed = parse_sql(texts[i]);
                ASSERT_TRUE(parsed.has_value());
                EXPECT_EQ(rendered(*parsed), expected[i]) << i;
                {
                    const ParseMemory inner;
                    auto nested = parse_sql(texts[(i + 1) % texts.size()]);
                    ASSERT_TRUE(nested.has_value());
                    EXPECT_EQ(rendered(*nested), expected[(i + 1) % texts.size()]);
                }
            }
        }
        auto last = parse_sql(texts[0]);
        ASSERT_TRUE(last.has_value());
        kept = std::make_unique<ParsedSql>(std::move(*last));
    }
    // A tree may outlive the memory it was parsed under.
    EXPECT_EQ(rendered(*kept), expected[0]);
    kept.reset();
}

}  // namespace
}  // namespace vesk::sql
