#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rules/_helpers/evaluation/needle_search.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

TEST(NeedleSearch, AgreesWithOneFindPerNeedle) {
    // A two-letter alphabet makes needles overlap, nest and share suffixes in every way.
    std::mt19937 random(12345);
    const auto word = [&](std::size_t max_length) {
        std::string out(random() % (max_length + 1), 'a');
        for (char& c : out) {
            c = static_cast<char>('a' + random() % 2);
        }
        return out;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string text = word(40);
        NeedleSearch search;
        std::vector<std::pair<std::string, std::uint32_t>> needles;
        for (int i = 0; i < 12; ++i) {
            std::string needle = word(6);
            const std::uint32_t id = search.add(needle);
            needles.emplace_back(std::move(needle), id);
        }
        search.run(text);
        for (const auto& [needle, id] : needles) {
            EXPECT_EQ(search.found(id), text.find(needle) != std::string::npos)
                << "text " << text << " needle " << needle;
        }
    }
}

TEST(NeedleSearch, BytesAndRepeatedRuns) {
    NeedleSearch search;
    const std::uint32_t quoted = search.add("'paid'");
    const std::uint32_t nul = search.add(std::string_view("\0\xff", 2));
    const std::uint32_t five = search.add("5");
    EXPECT_EQ(search.add("'paid'"), quoted);

    search.run(std::string_view("x = 'paid' or y = col5\0\xff", 25));
    EXPECT_TRUE(search.found(quoted));
    EXPECT_TRUE(search.found(nul));
    EXPECT_TRUE(search.found(five));
    EXPECT_TRUE(search.occurs("'paid'"));
    // Only added needles are answered: a prefix of one, or another text, is not.
    EXPECT_FALSE(search.occurs("'pa"));
    EXPECT_FALSE(search.occurs("col5"));

    // A later run answers for its own text only.
    search.run("x = paid");
    EXPECT_FALSE(search.found(quoted));
    EXPECT_FALSE(search.found(five));
}

TEST(NeedleSearch, EmptySetsAndNeedlesAddedBetweenRuns) {
    // No needles at all: nothing is found, whatever the text.
    NeedleSearch none;
    none.run("select 1");
    EXPECT_FALSE(none.occurs(""));
    EXPECT_FALSE(none.occurs("s"));

    // The empty needle alone occurs in every text, the empty one included.
    NeedleSearch empty;
    const std::uint32_t nothing = empty.add("");
    empty.run("");
    EXPECT_TRUE(empty.found(nothing));

    // Needles added after a run, one of them starting with a byte that started none before,
    // are found by the next run; the earlier needle is answered afresh.
    NeedleSearch search;
    const std::uint32_t paid = search.add("paid");
    search.run("x = 'paid'");
    EXPECT_TRUE(search.found(paid));
    const std::uint32_t zed = search.add("zed");
    const std::uint32_t aid = search.add("aid");
    search.run("a zed and a pai");
    EXPECT_FALSE(search.found(paid));
    EXPECT_TRUE(search.found(zed));
    EXPECT_FALSE(search.found(aid));
    // A failed partial match ("pa" then "z") falls back and starts the needle it ends on.
    search.run("pazed paid");
    EXPECT_TRUE(search.found(zed));
    EXPECT_TRUE(search.found(paid));
    EXPECT_TRUE(search.found(aid));
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
