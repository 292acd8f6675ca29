// Long flat chains, which the parser accepts without a depth limit: the facts of each are drawn
// on a 1 MiB thread stack, so any recursion over the chain would crash the test program, and
// the comparison facts of a chain of comparisons stay linear in memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "query_facts_support.hpp"
#include "support/small_stack.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using testing::parse_one_query;

constexpr int kTerms = 100000;
constexpr std::size_t kStack = 1 << 20;

std::string repeated(int count, std::string_view separator, auto piece) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += i == 0 ? "" : separator;
        out += piece(i);
    }
    return out;
}

TEST(FactChains, AnOnOfManyAndsIsAlwaysTrue) {
    const std::string sql = "SELECT * FROM a JOIN b ON " +
                            repeated(kTerms, " AND ", [](int) { return std::string("1 = 1"); });
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<SelectFacts> facts;
    ASSERT_TRUE(
        test_support::run_on_small_stack(kStack, [&] { facts = select_facts(*parsed.query); }));
    ASSERT_EQ(facts.size(), 1U);
    EXPECT_EQ(facts[0].join_facts, std::vector<JoinFact>{JoinFact::AlwaysTrue});
    EXPECT_EQ(facts[0].comparisons.size(), static_cast<std::size_t>(kTerms));
}

TEST(FactChains, ManyIsTrueTests) {
    std::string sql = "SELECT * FROM a JOIN b ON 1 = 1";
    for (int i = 0; i < kTerms; ++i) {
        sql += i % 2 == 0 ? " IS TRUE" : " IS NOT FALSE";
    }
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    Truth truth = Truth::Undetermined;
    ASSERT_TRUE(test_support::run_on_small_stack(
        kStack, [&] { truth = static_boolean(*root_select(*parsed.query)->from[0].joins[0].on); }));
    EXPECT_EQ(truth, Truth::True);
}

TEST(FactChains, AUnionOfManyParenthesizedSelects) {
    const std::string sql = repeated(kTerms, " UNION ALL ", [](int i) {
        return "(SELECT " + std::to_string(i) + " FROM t WHERE x = " + std::to_string(i) + ")";
    });
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<const sql::Query*> queries;
    std::vector<SelectFacts> facts;
    ASSERT_TRUE(test_support::run_on_small_stack(kStack, [&] {
        queries = all_queries(*parsed.query);
        facts = select_facts(*parsed.query);
    }));
    ASSERT_EQ(queries.size(), static_cast<std::size_t>(kTerms) + 1);
    ASSERT_EQ(facts.size(), static_cast<std::size_t>(kTerms));
    // Branch i is the (i + 1)-th collected query, in text order.
    for (int i : {0, 1, kTerms / 2, kTerms - 1}) {
        const std::string expected =
            "SELECT " + std::to_string(i) + " FROM t WHERE x = " + std::to_string(i);
        EXPECT_EQ(sql::render(*queries[static_cast<std::size_t>(i) + 1]), expected);
        EXPECT_EQ(facts[static_cast<std::size_t>(i)].comparisons[0].numeric_values()[0],
                  std::to_string(i));
    }
}

TEST(FactChains, AWhereOfManyComparisons) {
    const std::string sql = "SELECT * FROM t WHERE " + repeated(kTerms, " AND ", [](int i) {
                                return "c" + std::to_string(i) + " = " + std::to_string(i);
                            });
    auto parsed = parse_one_query(sql);
    ASSERT_NE(parsed.query, nullptr) << parsed.error;
    std::vector<SelectFacts> facts;
    ASSERT_TRUE(
        test_support::run_on_small_stack(kStack, [&] { facts = select_facts(*parsed.query); }));
    ASSERT_EQ(facts.size(), 1U);
    ASSERT_EQ(facts[0].comparisons.size(), static_cast<std::size_t>(kTerms));
    const ComparisonFact& last = facts[0].comparisons.back();
    EXPECT_EQ(last.identifier_set(), TextSet{"c99999"});
    EXPECT_EQ(last.numeric_values().size(), 1U);
}

// Peak memory of a child process that draws the facts of one a = b = c ... chain: each fact
// reads a slice of one shared list, so the total stays linear where owned copies would need
// memory quadratic in the chain's length (gigabytes here).
TEST(FactChains, AComparisonChainNeedsLinearMemory) {
    const std::string sql = "SELECT * FROM t WHERE " + repeated(kTerms, " = ", [](int i) {
                                return i % 2 == 0 ? "c" + std::to_string(i) : std::string("'v'");
                            });
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        bool right = false;
        test_support::run_on_small_stack(kStack, [&] {
            auto parsed = parse_one_query(sql);
            if (parsed.query == nullptr) {
                return;
            }
            std::vector<SelectFacts> facts = select_facts(*parsed.query);
            const ComparisonFact& outer = facts[0].comparisons.front();
            right = facts[0].comparisons.size() == kTerms - 1 &&
                    outer.identifiers().size() == kTerms / 2 &&
                    outer.string_values().size() == kTerms / 2 && outer.wrapped_string &&
                    facts[0].comparisons.back().identifier_set() == TextSet{"c0"};
        });
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // 4 KiB per term is far above the linear need and far below the quadratic one.
        const long grown_kib = after.ru_maxrss - before.ru_maxrss;
        _exit(!right ? 2 : (grown_kib > 4L * kTerms ? 3 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "wrong facts";
    EXPECT_NE(WEXITSTATUS(status), 3) << "peak memory not linear";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
