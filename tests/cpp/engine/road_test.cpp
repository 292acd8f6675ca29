// The evaluation road end to end, over request texts and throw-away projects: every row gives a
// response or an exact message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/_helpers/evaluation.hpp"
#include "engine/main.hpp"
#include "json/main.hpp"
#include "models/evaluate_response.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder as its project, so "target" and its cache start absent.
// Files written with write() sit on disk, while models reach the engine only through the request
// text.
class Road : public ::testing::Test {
  protected:
    void write(const std::string& relative, const std::string& bytes) const {
        folder_.write(relative, bytes);
    }

    // A request over this project; `config` and `rest` are JSON members without braces.
    std::string request(const std::string& config, const std::string& rest = "") const {
        // The project path goes through the JSON writer, so it is quoted and escaped as JSON.
        // Example: request(R"("select":[])") yields
        // {"version":1,"project_dir":"<path>","config":{"select":[]}}.
        std::string text = R"({"version":1,"project_dir":)" +
                           json::write_compact(json::Value(project_.string())) + R"(,"config":{)" +
                           config + "}";
        // The comma is added only for a non-empty `rest`, so a request without extra members has
        // no trailing comma.
        if (!rest.empty()) {
            text += "," + rest;
        }
        return text + "}";
    }

    // Every model is named "m". Its path and SQL are escaped as JSON strings, and the path need
    // not exist on disk.
    static std::string model(const std::string& path, const std::string& sql) {
        return R"({"name":"m","relative_path":)" + json::write_compact(json::Value(path)) +
               R"(,"query_sql":)" + json::write_compact(json::Value(sql)) + "}";
    }

    // A failed evaluation records a test failure with its message and yields a default response,
    // so the test keeps going. A success is parsed as a response and dereferenced.
    static models::EvaluateResponse response_of(const std::expected<std::string, std::string>& r) {
        EXPECT_TRUE(r) << r.error();
        return r ? *json::read<models::EvaluateResponse>(*r) : models::EvaluateResponse{};
    }

    test_support::TemporaryDirectory folder_;
    // This binds to the folder's path, which only works because `folder_` is declared first:
    // members initialise in declaration order.
    const fs::path& project_ = folder_.path();
};

// A query with two CTEs over __ref('a') that draws no VTRVS001 fault. In ModelOrderAndCounters
// only the "SELECT 1" model faults.
constexpr const char* clean_sql =
    "WITH\nsource_rows AS (\n  SELECT * FROM __ref('a')\n),\nfinal AS (\n  SELECT id FROM "
    "source_rows\n)\nSELECT id FROM final";

// With no rule selected, a model that is not SQL is never parsed: every counter is zero and no
// "target" directory appears. Exceptions and ignores are still validated against the disk and the
// rule set.
TEST_F(Road, NoRuleRoadAnswersWithoutLookingAtModels) {
    const auto answer = evaluate_json(
        request(R"("select":[])", R"("models":[)" + model("models/a.sql", "NOT SQL (((") + "]"));
    ASSERT_TRUE(answer) << answer.error();
    // The fingerprint is read back from the answer itself, so the exact-text check pins only the
    // other members and their order.
    const auto fingerprint = response_of(answer).ruleset_fingerprint;
    EXPECT_EQ(*answer, R"({"version":1,"faults":[],"evaluated_models":0,"cache_hits":0,)"
                       R"("cache_misses":0,"ruleset_fingerprint":")" +
                           fingerprint + R"("})");
    EXPECT_FALSE(fs::exists(project_ / "target"));

    EXPECT_EQ(
        evaluate_json(
            request(
                R"("select":[],"rule_exceptions":[{"rule":"VTRVS001","path":"a.sql","reason":"r"}])"))
            .error(),
        "vesk exception path does not exist: a.sql");
    EXPECT_EQ(
        evaluate_json(
            request(
                R"("select":[],"rule_ignores":[{"rules":["VTRVQ"],"paths":["*"],"reason":"r"}])"))
            .error(),
        "vesk rule-ignore selector matches no rules: VTRVQ");
}

// Each row fails with an exact message. The fifth row carries both a bad exception and a bad
// ignore and reports the exceptions, so that check runs first. Unknown rules are listed once each:
// VTRVZ999 appears twice in the input but once in the message.
TEST_F(Road, RequestAndCodeMessages) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string exception =
        R"({"rule":"VTRVZ999","path":"a.sql","reason":"r"},{"rule":"VTRVZ999","path":"b.sql","reason":"r"},{"rule":"XVTRVA001","path":"a.sql","reason":"r"})";
    const std::vector<Case> cases{
        {R"({"version":2})", "unsupported vesk native API version 2; expected 1"},
        {"", "invalid vesk request: EOF while parsing a value at line 1 column 0"},
        {request(R"("rule_exceptions":[)" + exception + "]"),
         "vesk exceptions target unknown rules: VTRVZ999, XVTRVA001"},
        {request(R"("rule_ignores":[{"rules":["VTRVQ"],"paths":["*"],"reason":"r"}])"),
         "vesk rule-ignore selector matches no rules: VTRVQ"},
        {request(R"("rule_exceptions":[)" + exception +
                 R"(],"rule_ignores":[{"rules":["VTRVQ"],"paths":["*"],"reason":"r"}])"),
         "vesk exceptions target unknown rules: VTRVZ999, XVTRVA001"},
        {request(R"("select":["VTRVS001"])", R"("models":[)" + model("models/a.sql", "") + "]"),
         "could not parse models/a.sql for vesk: expected one statement"},
        {request(R"("select":["VTRVS001"])", R"("models":[)" + model("/abs.sql", clean_sql) + "]"),
         "invalid vesk lifecycle: path must be repository-relative POSIX text: /abs.sql"},
    };
    for (const Case& c : cases) {
        const auto answer = evaluate_json(c.text);
        ASSERT_FALSE(answer) << c.text;
        EXPECT_EQ(answer.error(), c.message) << c.text;
    }
    // A prefix selector and an exception for a rule that is not selected both pass.
    write("models/a.sql", clean_sql);
    // models/a.sql is written first because an exception path must exist on disk. The exception's
    // rule is not selected, and the "VTRVS" prefix selector matches a rule, so neither is an
    // error.
    EXPECT_TRUE(evaluate_json(request(
        R"("select":["VTRVS001"],"rule_ignores":[{"rules":["VTRVS"],"paths":["x/*"],"reason":"r"}],"rule_exceptions":[{"rule":"VTRVJ002","path":"models/a.sql","reason":"r"}])")));
}

// Three models go in the request order b.sql, a.sql/x, a.sql. Only a.sql ("SELECT 1") faults. With
// "cache":{} all three count as misses and nothing is written under "target".
TEST_F(Road, ModelOrderAndCounters) {
    const std::string models = R"("models":[)" + model("b.sql", clean_sql) + "," +
                               model("a.sql/x", clean_sql) + "," + model("a.sql", "SELECT 1") + "]";
    auto off = response_of(evaluate_json(request(R"("select":["VTRVS001"],"cache":{})", models)));
    ASSERT_EQ(off.faults.size(), 1u);
    EXPECT_EQ(off.faults[0].path, "a.sql");
    EXPECT_EQ(off.evaluated_models, 3u);
    EXPECT_EQ(off.cache_hits, 0u);
    EXPECT_EQ(off.cache_misses, 3u);
    EXPECT_FALSE(fs::exists(project_ / "target"));

    // A request without models evaluates nothing, and both cache counters stay at zero.
    auto none = response_of(evaluate_json(request(R"("select":["VTRVS001"])")));
    EXPECT_EQ(none.evaluated_models, 0u);
    EXPECT_EQ(none.cache_hits + none.cache_misses, 0u);
}

TEST_F(Road, SecondRunIsServedFromTheCache) {
    const std::string text = request(R"("select":["VTRVS001","VTRVS501"])",
                                     R"("models":[)" + model("models/a.sql", "SELECT 1") + "," +
                                         model("models/b.sql", clean_sql) + "]");
    // The same text run twice misses both models and then hits both, with identical faults.
    // Entries are stored under target/vesk-cache.
    const auto first = evaluate_json(text);
    const auto second = evaluate_json(text);
    const auto one = response_of(first);
    const auto two = response_of(second);
    EXPECT_EQ(one.cache_misses, 2u);
    EXPECT_EQ(two.cache_hits, 2u);
    EXPECT_EQ(one.faults, two.faults);

    // A garbage entry misses once and is rewritten.
    const fs::path cache = project_ / "target/vesk-cache";
    // Each entry is overwritten with text that is not JSON. The next run counts two misses and
    // rewrites the entries, so the run after it hits both again.
    for (const auto& entry : fs::directory_iterator(cache)) {
        std::ofstream(entry.path()) << "not json";
    }
    EXPECT_EQ(response_of(evaluate_json(text)).cache_misses, 2u);
    EXPECT_EQ(response_of(evaluate_json(text)).cache_hits, 2u);

    // A directory standing at a cache file fails the read.
    for (const auto& entry : fs::directory_iterator(cache)) {
        // A directory standing where an entry file was makes the read fail with a cache error, not
        // a miss.
        fs::remove(entry.path());
        fs::create_directory(entry.path());
    }
    const auto failed = evaluate_json(text);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("could not read vesk cache: cache operation failed: "))
        << failed.error();
}

// A dangling x.sql link is a policy file that cannot be read. A run with only VTRVS001 selected
// still succeeds, but selecting VTRVX002 fails with the fingerprint error, with or without a cache
// object.
TEST_F(Road, ProjectFilesAreReadOnlyForProjectRules) {
    fs::create_directories(project_ / "models");
    fs::create_symlink(project_ / "missing", project_ / "x.sql");  // unreadable policy file
    const std::string models = R"("models":[)" + model("models/a.sql", clean_sql) + "]";
    EXPECT_TRUE(evaluate_json(request(R"("select":["VTRVS001"])", models)));
    for (const char* cache : {"", R"(,"cache":{})"}) {
        const auto failed =
            evaluate_json(request(std::string(R"("select":["VTRVX002"])") + cache, models));
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failed.error().starts_with("could not fingerprint vesk project file "))
            << failed.error();
    }
}

// Selecting VTRVX002 brings policy files into the cache key. x.SQL (an upper-case extension) and a
// file under "target" leave it unchanged, so the run hits. A new x.sql changes it, so the run
// misses.
TEST_F(Road, GivenProjectFingerprintAndPolicyFiles) {
    write("models/a.sql", clean_sql);
    const std::string models = R"("models":[)" + model("models/a.sql", clean_sql) + "]";
    const std::string text = request(R"("select":["VTRVS001","VTRVX002"])", models);
    EXPECT_EQ(response_of(evaluate_json(text)).cache_misses, 1u);
    write("x.SQL", "1");
    write("target/y.sql", "1");
    EXPECT_EQ(response_of(evaluate_json(text)).cache_hits, 1u);
    write("x.sql", "1");
    EXPECT_EQ(response_of(evaluate_json(text)).cache_misses, 1u);
}

// An exception and an ignore each suppress the single VTRVS001 fault of models/a.sql. An exception
// whose model no longer faults is rejected as stale.
TEST_F(Road, ExceptionsAndIgnores) {
    write("models/a.sql", "SELECT 1");
    const std::string models = R"("models":[)" + model("models/a.sql", "SELECT 1") + "]";
    const auto suppressed = response_of(evaluate_json(request(
        R"("select":["VTRVS001"],"rule_exceptions":[{"rule":"VTRVS001","path":"models/a.sql","reason":"r"}])",
        models)));
    EXPECT_TRUE(suppressed.faults.empty());
    const auto ignored = response_of(evaluate_json(request(
        R"("select":["VTRVS001"],"rule_ignores":[{"rules":["VTRVS001"],"paths":["a.sql"],"reason":"r"}])",
        models)));
    EXPECT_TRUE(ignored.faults.empty());
    const auto stale = evaluate_json(request(
        R"("select":["VTRVS001"],"rule_exceptions":[{"rule":"VTRVS001","path":"models/a.sql","reason":"r"}])",
        R"("models":[)" + model("models/a.sql", clean_sql) + "]"));
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error(), "stale vesk exception suppresses no fault: VTRVS001 at models/a.sql");
}

// VTRVH201 appears once per response, whether b runs alone or after a, and each later run hits the
// cache once. "project_fingerprint" is given in the request, and public_enums is supplied
// alongside it.
TEST_F(Road, FirstModelChecksFollowTheModelAtPositionZero) {
    const std::string config = R"("select":["VTRVH201","VTRVS001"])";
    const std::string rest =
        R"("project_fingerprint":"k","public_enums":[{"name":"e","relative_path":"e.yml"}],)";
    const std::string a = model("models/a.sql", clean_sql);
    const std::string b = model("models/b.sql", clean_sql);
    const auto count_h201 = [](const models::EvaluateResponse& r) {
        return std::ranges::count(r.faults, std::string("VTRVH201"), &models::Fault::code);
    };
    const auto first =
        response_of(evaluate_json(request(config, rest + R"("models":[)" + b + "]")));
    EXPECT_EQ(count_h201(first), 1);
    const auto both =
        response_of(evaluate_json(request(config, rest + R"("models":[)" + a + "," + b + "]")));
    EXPECT_EQ(count_h201(both), 1);
    EXPECT_EQ(both.cache_hits, 1u);

    // Removing "target" clears the cache, so the a,b run refills it. The later run of b alone at
    // position zero then hits once and still reports one VTRVH201.
    fs::remove_all(project_ / "target");
    response_of(evaluate_json(request(config, rest + R"("models":[)" + a + "," + b + "]")));
    const auto alone =
        response_of(evaluate_json(request(config, rest + R"("models":[)" + b + "]")));
    EXPECT_EQ(count_h201(alone), 1);
    EXPECT_EQ(alone.cache_hits, 1u);
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
