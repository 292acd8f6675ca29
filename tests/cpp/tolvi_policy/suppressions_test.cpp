/*
 * Tests apply_suppressions, which takes findings, active rule codes, exact suppressions, scoped
 * ignores and a rule-code grammar. It returns either the remaining findings with two counts or the
 * first error it meets. All inputs are validated, in a fixed order, even when nothing matches
 * them. One table drives most cases, and a second test reads the fields of a stale-suppression
 * error.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvi_policy/lifecycle/main/apply_suppressions.hpp"

namespace {

using tolvi_policy::lifecycle::apply_suppressions;
using tolvi_policy::lifecycle::ExactSuppression;
using tolvi_policy::lifecycle::Finding;
using tolvi_policy::lifecycle::ScopedIgnore;
using tolvi_policy::policy::ProductRuleCodeGrammar;

// Only code, path and symbol take part in matching; message, remediation and position hold fixed
// values.
Finding finding(std::string code, std::string path, std::optional<std::string> symbol = {}) {
    return Finding{.code = std::move(code),
                   .path = std::move(path),
                   .message = "m",
                   .symbol = std::move(symbol),
                   .remediation = "r",
                   .line = 1,
                   .column = 1};
}

// The parameters run code, path, symbol, reason, while ExactSuppression takes code, path, reason,
// symbol, so the last two swap here. The non-blank default reason means only the reason cases fail
// on it.
ExactSuppression exact(std::string code, std::string path, std::optional<std::string> symbol = {},
                       std::string reason = "legacy") {
    return ExactSuppression{std::move(code), std::move(path), std::move(reason), std::move(symbol)};
}

// The non-blank default reason means only the reason cases fail on it; selectors and paths pass
// through as given.
ScopedIgnore ignore(std::vector<std::string> selectors, std::vector<std::string> paths,
                    std::string reason = "generated") {
    return ScopedIgnore{std::move(selectors), std::move(paths), std::move(reason)};
}

// Unset members stay empty, so a case names only what it tests, and a bare case expects no
// findings and zero counts.
struct Case {
    std::string_view name;
    std::vector<Finding> findings{};
    std::vector<std::string> active{};
    std::vector<ExactSuppression> exact{};
    std::vector<ScopedIgnore> ignores{};
    // Either the remaining findings as "code path" and the two counts, or the error text.
    std::vector<std::string> remaining{};
    // `suppressed` counts suppressions that matched at least one finding, while `ignored` counts
    // findings removed by ignores.
    std::uint64_t suppressed = 0;
    std::uint64_t ignored = 0;
    std::optional<std::string> error{};
};

// Renders a finding as "code path", plus "::symbol" when it has one, the same form
// stale-suppression errors use.
std::vector<std::string> labels(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& f : findings) {
        out.push_back(f.code + " " + f.path + (f.symbol ? "::" + *f.symbol : ""));
    }
    return out;
}

TEST(ApplySuppressionsTest, ExactSuppressionsAndScopedIgnores) {
    // A suppression is stale only if its code is active and it matched no finding, and the first
    // stale one in suppression order is reported. A whole-file suppression overlaps any other with
    // the same code and path, and two with the same symbol are duplicates. A symbol suppression
    // never covers a finding without a symbol. An exact suppression takes a finding before any
    // ignore sees it.
    const std::vector<Case> cases = {
        {.name = "nothing at all"},
        {.name = "remaining findings come back in finding order",
         .findings = {finding("VTRVS001", "b.sql"), finding("VTRVS000", "a.sql")},
         .remaining = {"VTRVS000 a.sql", "VTRVS001 b.sql"}},
        {.name = "stale suppression of an active code",
         .findings = {finding("VTRVS000", "a.sql")},
         .active = {"VTRVS000", "VTRVS001"},
         .exact = {exact("VTRVS001", "models/a.sql")},
         .error = "rule suppression no longer matches a finding: VTRVS001 models/a.sql. Remove it "
                  "or update its scope. Reason: legacy"},
        {.name = "stale suppression names its symbol",
         .active = {"VTRVS001"},
         .exact = {exact("VTRVS001", "a.sql", "orders")},
         .error = "rule suppression no longer matches a finding: VTRVS001 a.sql::orders. Remove "
                  "it or update its scope. Reason: legacy"},
        {.name = "only the first stale suppression is reported",
         .active = {"VTRVS000", "VTRVS001"},
         .exact = {exact("VTRVS001", "b.sql"), exact("VTRVS000", "a.sql")},
         .error = "rule suppression no longer matches a finding: VTRVS001 b.sql. Remove it or "
                  "update its scope. Reason: legacy"},
        {.name = "suppression of an inactive code is never stale",
         .active = {"VTRVS000"},
         .exact = {exact("VTRVS001", "a.sql")}},
        {.name = "nothing is stale without active codes", .exact = {exact("VTRVS001", "a.sql")}},
        {.name = "two whole-file suppressions overlap",
         .exact = {exact("VTRVS000", "a.sql"), exact("VTRVS000", "a.sql")},
         .error = "overlapping exact suppressions for VTRVS000 at a.sql"},
        {.name = "whole file then symbol overlap",
         .exact = {exact("VTRVS000", "a.sql"), exact("VTRVS000", "a.sql", "x")},
         .error = "overlapping exact suppressions for VTRVS000 at a.sql"},
        {.name = "symbol then whole file overlap",
         .exact = {exact("VTRVS000", "a.sql", "x"), exact("VTRVS000", "a.sql")},
         .error = "overlapping exact suppressions for VTRVS000 at a.sql"},
        {.name = "same symbol twice",
         .exact = {exact("VTRVS000", "a.sql", "x"), exact("VTRVS000", "a.sql", "x")},
         .error = "duplicate exact suppression for VTRVS000 at a.sql"},
        {.name = "different symbols and other paths coexist",
         .findings = {finding("VTRVS000", "a.sql", "x"), finding("VTRVS000", "a.sql", "y"),
                      finding("VTRVS000", "a.sql", "z")},
         .exact = {exact("VTRVS000", "a.sql", "x"), exact("VTRVS000", "a.sql", "y"),
                   exact("VTRVS000", "b.sql")},
         .remaining = {"VTRVS000 a.sql::z"},
         .suppressed = 2},
        {.name = "whole-file suppression covers findings with and without symbol, counted once",
         .findings = {finding("VTRVS000", "a.sql"), finding("VTRVS000", "a.sql", "x"),
                      finding("VTRVS001", "a.sql")},
         .active = {"VTRVS000"},
         .exact = {exact("VTRVS000", "a.sql")},
         .remaining = {"VTRVS001 a.sql"},
         .suppressed = 1},
        {.name = "symbol suppression never covers a finding without symbol",
         .findings = {finding("VTRVS000", "a.sql")},
         .active = {"VTRVS000"},
         .exact = {exact("VTRVS000", "a.sql", "x")},
         .error = "rule suppression no longer matches a finding: VTRVS000 a.sql::x. Remove it or "
                  "update its scope. Reason: legacy"},
        {.name = "exact suppression wins over a scoped ignore",
         .findings = {finding("VTRVS000", "a.sql")},
         .active = {"VTRVS000"},
         .exact = {exact("VTRVS000", "a.sql")},
         .ignores = {ignore({"VTRV"}, {"*"})},
         .suppressed = 1},
        {.name = "single-segment ignore pattern matches at any depth",
         .findings = {finding("VTRVS000", "orders.sql"), finding("VTRVS000", "models/orders.sql"),
                      finding("VTRVS000", "models/customers.sql")},
         .ignores = {ignore({"VTRVS"}, {"orders.sql"})},
         .remaining = {"VTRVS000 models/customers.sql"},
         .ignored = 2},
        {.name = "ignore pattern with a slash is anchored at the root",
         .findings = {finding("VTRVS000", "models/orders.sql"),
                      finding("VTRVS000", "x/models/orders.sql")},
         .ignores = {ignore({"VTRVS000"}, {"models/orders.sql"})},
         .remaining = {"VTRVS000 x/models/orders.sql"},
         .ignored = 1},
        {.name = "ignore applies only to the codes its selectors match",
         .findings = {finding("VTRVS000", "a.sql"), finding("XVTRVA001", "a.sql")},
         .ignores = {ignore({"X"}, {"a.sql", "b.sql"})},
         .remaining = {"VTRVS000 a.sql"},
         .ignored = 1},
        {.name = "an ignore matching no finding code is still validated",
         .findings = {finding("VTRVS000", "a.sql")},
         .ignores = {ignore({"XVTRV"}, {"[ab"})},
         .error = "invalid repository path pattern: [ab"},
        {.name = "invalid ignore selector",
         .ignores = {ignore({"VTRV", "VTRVS0000"}, {"a.sql"})},
         .error = "expected one exact rule code: VTRVS0000"},
        {.name = "ignore without selectors",
         .ignores = {ignore({}, {"a.sql"})},
         .error = "scoped ignores require selectors, paths, and a non-empty reason"},
        {.name = "ignore without paths",
         .ignores = {ignore({"VTRV"}, {})},
         .error = "scoped ignores require selectors, paths, and a non-empty reason"},
        {.name = "ignore reason of blanks and tabs",
         .ignores = {ignore({"VTRV"}, {"a.sql"}, " \t\u3000")},
         .error = "scoped ignores require selectors, paths, and a non-empty reason"},
        {.name = "suppression reason of blanks and tabs",
         .exact = {exact("VTRVS000", "a.sql", {}, " \t ")},
         .error = "suppression reason must be non-empty"},
        {.name = "ignore pattern that is not a repository path",
         .ignores = {ignore({"VTRV"}, {"ok.sql", "../x"})},
         .error = "invalid repository path pattern: ../x"},
        {.name = "finding code must be exact",
         .findings = {finding("VTRVS00", "a.sql")},
         .error = "expected one exact rule code: VTRVS00"},
        {.name = "finding path must be a repository path",
         .findings = {finding("VTRVS000", "/a.sql")},
         .error = "path must be repository-relative POSIX text: /a.sql"},
        {.name = "findings are checked before active codes",
         .findings = {finding("VTRVS000", "a//b")},
         .active = {"VTRV"},
         .error = "path must be repository-relative POSIX text: a//b"},
        {.name = "active codes are checked before suppressions",
         .active = {"VTRV"},
         .exact = {exact("bad", "a.sql")},
         .error = "expected one exact rule code: VTRV"},
        {.name = "suppression code checked before its path",
         .exact = {exact("VTRVS", "/a")},
         .error = "expected one exact rule code: VTRVS"},
        {.name = "suppression path",
         .exact = {exact("VTRVS000", "C:/a")},
         .error = "path must be repository-relative POSIX text: C:/a"},
        {.name = "suppressions are checked before ignores",
         .exact = {exact("VTRVS000", "a.sql", {}, "")},
         .ignores = {ignore({}, {})},
         .error = "suppression reason must be non-empty"},
    };
    // Ignore selectors are checked with this grammar's selector rule, while finding, active and
    // suppression codes must be exact under it.
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    for (const Case& c : cases) {
        // Validation runs finding code, then finding path, then active codes, then suppression
        // code, path and reason, then ignores. Repository paths reject a leading slash, an empty
        // segment, ".." and a drive letter. An ignore pattern without a slash matches the file at
        // any depth, one with a slash is anchored at the root. Ignore reasons are trimmed of
        // Unicode blanks too.
        auto result = apply_suppressions(c.findings, c.active, c.exact, c.ignores, grammar);
        if (c.error) {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error().display(), *c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().display();
        // Remaining findings are not returned in input order: b.sql then a.sql comes back as a.sql
        // then b.sql.
        EXPECT_EQ(labels(result->findings), c.remaining) << c.name;
        // Worked counts: a whole-file suppression covering two VTRVS000 findings at a.sql gives
        // suppressed 1. An ignore removing orders.sql and models/orders.sql gives ignored 2.
        EXPECT_EQ(result->suppressed, c.suppressed) << c.name;
        EXPECT_EQ(result->ignored, c.ignored) << c.name;
    }
}

TEST(ApplySuppressionsTest, StaleSuppressionCarriesTheSuppressionFields) {
    const auto grammar = *ProductRuleCodeGrammar::create("VTRV", "XVTRV");
    const std::vector<std::string> active = {"XVTRVA001"};
    const std::vector<ExactSuppression> suppressions = {
        exact("XVTRVA001", "rules/x.py", "check", "kept for now")};
    // With no findings and one active custom code, the only suppression matches nothing and is
    // stale.
    auto result = apply_suppressions({}, active, suppressions, {}, grammar);
    ASSERT_FALSE(result.has_value());
    const auto* stale =
        result.error().get_if<tolvi_policy::lifecycle::LifecycleError::StaleSuppression>();
    // get_if yields null unless the error is a StaleSuppression, so this assert guards the field
    // reads, which show the error keeps code, path, reason and symbol apart.
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->code, "XVTRVA001");
    EXPECT_EQ(stale->path, "rules/x.py");
    EXPECT_EQ(stale->reason, "kept for now");
    EXPECT_EQ(stale->symbol, "check");
}

}  // namespace
