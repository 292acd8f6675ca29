/*
 * Tests the ordering of findings, the counts in a report summary, and how repository path patterns
 * compile. sorted_findings returns a sorted copy. Each pair in the order table differs in one key,
 * or in two to show which key outranks the other, and must come out the same whichever way it is
 * given. compile_pattern turns one pattern into a vesk::glob::Pattern or into a LifecycleError
 * that names the pattern as written.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "glob/main.hpp"
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"
#include "tolvi_policy/lifecycle/main/report_summary.hpp"
#include "tolvi_policy/lifecycle/main/sorted_findings.hpp"

namespace {

using tolvi_policy::lifecycle::Finding;
using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::report_summary;
using tolvi_policy::lifecycle::ReportSummary;
using tolvi_policy::lifecycle::sorted_findings;
using tolvi_policy::lifecycle::_helpers::compile_pattern;

// Builds a finding with only code, path and message set. The message is always "m", so each test
// varies only the fields it means to.
Finding finding(std::string path, std::string code = "VTRVS000") {
    return Finding{.code = std::move(code), .path = std::move(path), .message = "m"};
}

TEST(FindingOrderTest, EachKeyDecidesWhenTheEarlierOnesTie) {
    struct Case {
        std::string_view name;
        Finding first;
        Finding second;
    };
    std::vector<Case> cases;
    // Starts from a finding for "models/a.sql" and applies one change, so each pair differs only
    // where its lambdas say.
    const auto with = [](auto change) {
        Finding f = finding("models/a.sql");
        change(f);
        return f;
    };
    cases.push_back({"proper prefix path first", finding("a"), finding("a/b")});
    cases.push_back({"path by bytes, not by case", finding("B.sql"), finding("a.sql")});
    // 'z' is 0x7a and the second path starts with byte 0xc3. Compared as signed char, 0xc3 would
    // be negative and sort first, so this case pins unsigned comparison.
    cases.push_back({"path bytes unsigned", finding("z"), finding("\xc3\xa9")});
    // An unset optional (line, column, symbol, remediation) sorts before any set value, even 0 or
    // an empty string.
    cases.push_back({"absent line first", finding("a"), with([](Finding& f) { f.line = 3; })});
    // 9 sorts before 10, which shows lines compare as numbers and not as text.
    cases.push_back({"line numerically", with([](Finding& f) { f.line = 9; }),
                     with([](Finding& f) { f.line = 10; })});
    cases.push_back({"path before line", with([](Finding& f) {
                         f.line = 9;
                         f.path = "a";
                     }),
                     with([](Finding& f) {
                         f.line = 1;
                         f.path = "b";
                     })});
    cases.push_back(
        {"absent column first", with([](Finding& f) { f.line = 1; }), with([](Finding& f) {
             f.line = 1;
             f.column = 0;
         })});
    cases.push_back({"code", with([](Finding& f) { f.code = "VTRVA000"; }),
                     with([](Finding& f) { f.code = "VTRVB000"; })});
    cases.push_back(
        {"absent symbol first", with([](Finding&) {}), with([](Finding& f) { f.symbol = ""; })});
    cases.push_back({"message when symbols absent", with([](Finding& f) { f.message = "a"; }),
                     with([](Finding& f) { f.message = "b"; })});
    cases.push_back({"symbol before message", with([](Finding& f) {
                         f.symbol = "a";
                         f.message = "z";
                     }),
                     with([](Finding& f) {
                         f.symbol = "b";
                         f.message = "a";
                     })});
    cases.push_back({"absent remediation first", with([](Finding&) {}),
                     with([](Finding& f) { f.remediation = "fix"; })});
    cases.push_back(
        {"warning last", with([](Finding&) {}), with([](Finding& f) { f.warning = true; })});
    // Both input orders must sort to the same result. This shows the comparison decides every pair
    // instead of leaving ties in input order.
    for (const Case& c : cases) {
        const std::vector<Finding> forward =
            sorted_findings(std::vector<Finding>{c.first, c.second});
        const std::vector<Finding> backward =
            sorted_findings(std::vector<Finding>{c.second, c.first});
        EXPECT_EQ(forward, (std::vector<Finding>{c.first, c.second})) << c.name;
        EXPECT_EQ(backward, (std::vector<Finding>{c.first, c.second})) << c.name;
    }
}

// The two findings with path "a" and the default code are equal, so only their number matters.
// "VTRVA000" sorts ahead of the default "VTRVS000" at the same path.
TEST(FindingOrderTest, SortsCopiesAndLeavesTheInputUntouched) {
    std::vector<Finding> input = {finding("b"), finding("a"), finding("a"),
                                  finding("a", "VTRVA000")};
    const std::vector<Finding> before = input;
    const std::vector<Finding> sorted = sorted_findings(input);
    EXPECT_EQ(input, before);
    EXPECT_EQ(sorted, (std::vector<Finding>{finding("a", "VTRVA000"), finding("a"), finding("a"),
                                            finding("b")}));
}

TEST(ReportSummaryTest, CountsWarningsApartAndPassesCountsThrough) {
    // ReportSummary holds the count of findings without the warning flag, then the count with it,
    // then the two counts passed through unchanged.
    EXPECT_EQ(report_summary({}, 2, 5), (ReportSummary{0, 0, 2, 5}));
    Finding warned = finding("a");
    warned.warning = true;
    const std::vector<Finding> findings = {finding("a"), warned, finding("b")};
    EXPECT_EQ(report_summary(findings, 0, 1), (ReportSummary{2, 1, 0, 1}));
}

TEST(CompilePatternTest, SingleSegmentPatternsMatchAtAnyDepth) {
    struct Case {
        std::string_view name;
        std::string pattern;
        std::string path;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"file name at root", "orders.sql", "orders.sql", true},
        {"file name nested", "orders.sql", "models/staging/orders.sql", true},
        {"file name is whole segment", "orders.sql", "models/my_orders.sql", false},
        {"anchored path", "models/orders.sql", "models/orders.sql", true},
        {"anchored path not nested", "models/orders.sql", "x/models/orders.sql", false},
        {"star stays in its segment", "models/*.sql", "models/a.sql", true},
        {"star does not cross directories", "models/*.sql", "models/sub/a.sql", false},
        {"lone star matches every path", "*", "a/b/c.sql", true},
        {"lone deep star", "**", "a/b/c.sql", true},
        {"deep star between directories", "models/**/a.sql", "models/a.sql", true},
        {"single segment glob at depth", "*.py", "rules/custom/x.py", true},
        {"single segment alternatives", "{a,b}.sql", "m/b.sql", true},
    };
    for (const Case& c : cases) {
        auto pattern = compile_pattern(c.pattern);
        ASSERT_TRUE(pattern.has_value()) << c.name << ": " << pattern.error().display();
        // Each pattern is tried alone in a GlobSet, so no other pattern can supply the match.
        const std::vector<vesk::glob::Pattern> one = {*pattern};
        EXPECT_EQ(vesk::glob::GlobSet::build(one).is_match(c.path), c.expected) << c.name;
    }
}

TEST(CompilePatternTest, BadPatternsAreNamedAsWritten) {
    // Rejected patterns: a leading or trailing slash, a parent segment, the empty pattern, an
    // unclosed bracket, a backslash, nested braces and an unmatched closing brace.
    for (std::string pattern : {"/x", "x/", "../x", "", "[ab", "a\\b", "{a,{b}}", "x}"}) {
        auto compiled = compile_pattern(pattern);
        ASSERT_FALSE(compiled.has_value()) << pattern;
        EXPECT_EQ(compiled.error().display(), "invalid repository path pattern: " + pattern);
    }
}

}  // namespace
