/*
 * Tests the step that drops suppressed faults during evaluation. suppress_faults takes the rule
 * exceptions and ignores in a request's config, a rule selection and a list of faults, and returns
 * either the remaining faults in a fixed order or an error message. The table test builds its
 * selection from the rule catalogue through run. run_both puts the direct road beside
 * suppress_through_library when nothing is configured, on hand-picked and on seeded random lists,
 * and the two must agree. The last tests cover the fault and finding conversions, the wording of
 * lifecycle errors, and validate_exception_paths against a temporary project tree that holds
 * links.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <random>
#include <string>
#include <vector>

#include "engine/_helpers/evaluation.hpp"
#include "rules/main.hpp"
#include "support/temporary_directory.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

using namespace std::string_literals;
using models::Fault;
using models::RuleException;
using models::RuleIgnore;
using test_support::TemporaryDirectory;
namespace lifecycle = tolvi_policy::lifecycle;

// The largest value a 32-bit position can hold. Because the type is 64-bit, max_u32 + 1 does not
// wrap, so cases can step just past the boundary.
constexpr std::uint64_t max_u32 = 4294967295U;

// Defaults keep table rows short: line and column start at 1, and message and remediation are
// non-empty, so a row spells out only the fields it tests.
Fault fault(std::string code, std::string path, std::uint64_t line = 1, std::uint64_t column = 1,
            std::string message = "m", std::string remediation = "r") {
    return Fault{std::move(code), std::move(path),    line,
                 column,          std::move(message), std::move(remediation)};
}

// The reason defaults to non-empty text, so only the blank-reason case hits the reason check.
RuleException exception(std::string rule, std::string path, std::string reason = "why") {
    return RuleException{std::move(rule), std::move(path), std::move(reason)};
}

using Outcome = std::expected<std::vector<Fault>, std::string>;

// One table row. selected lists catalogue rule codes, and expected holds either the faults in the
// order suppress_faults returns them or the exact error text.
struct SuppressCase {
    std::string_view name;
    std::vector<Fault> faults;
    std::vector<std::string> selected;
    std::vector<RuleException> exceptions;
    std::vector<RuleIgnore> ignores;
    Outcome expected;
};

// Codes in c.selected that the catalogue lacks are dropped silently. The request carries only
// exceptions and ignores; project_dir stays at its default.
Outcome run(const SuppressCase& c) {
    // Static, so the catalogue is built once for all rows. The Selection holds addresses of these
    // entries.
    static const std::vector<models::RuleMetadata> rules = rules::catalogue();
    rules::Selection selection;
    for (const models::RuleMetadata& rule : rules) {
        if (std::ranges::find(c.selected, rule.code) != c.selected.end()) {
            selection.push_back(&rule);
        }
    }
    models::EvaluateRequest request;
    request.config.rule_exceptions = c.exceptions;
    request.config.rule_ignores = c.ignores;
    return suppress_faults(request, selection, c.faults);
}

// Wraps a message as std::unexpected so that it converts into the expected field of an Outcome.
std::unexpected<std::string> error(std::string message) {
    return std::unexpected(std::move(message));
}

TEST(SuppressFaults, Table) {
    const std::string a = "models/a.sql";
    const std::string b = "models/b.sql";
    // Some rows are not obvious. A stale exception is an error only when its rule is selected. The
    // ignore "a.sql" has no slash, so it matches models/a.sql. In the "first bad fault wins" row,
    // the first fault has a bad code and path, but the column error of the second fault is
    // reported. This shows that every position conversion runs over the whole list before any code
    // or path check, in list order, and that the second fault's column comes before the third
    // fault's line.
    const SuppressCase cases[] = {
        {"stale exception of a selected rule",
         {fault("VTRVS002", a)},
         {"VTRVS001", "VTRVS002"},
         {exception("VTRVS001", a)},
         {},
         error("stale vesk exception suppresses no fault: VTRVS001 at models/a.sql")},
        {"exception of a catalogue rule that is not selected passes",
         {fault("VTRVS002", a)},
         {"VTRVS002"},
         {exception("VTRVS001", a)},
         {},
         Outcome{{fault("VTRVS002", a)}}},
        {"fault under both an exception and an ignore: removed, exception used",
         {fault("VTRVS001", a), fault("VTRVS001", b)},
         {"VTRVS001"},
         {exception("VTRVS001", a)},
         {RuleIgnore{{"VTRVS"}, {"a.sql"}, "why"}},
         Outcome{{fault("VTRVS001", b)}}},
        {"ignore pattern without a slash matches at any depth",
         {fault("VTRVS001", a), fault("VTRVS001", b), fault("VTRVS002", a)},
         {"VTRVS001", "VTRVS002"},
         {},
         {RuleIgnore{{"VTRVS001"}, {"a.sql"}, "why"}},
         Outcome{{fault("VTRVS002", a), fault("VTRVS001", b)}}},
        {"ignore pattern that does not compile",
         {},
         {"VTRVS001"},
         {},
         {RuleIgnore{{"VTRVS001"}, {"[ab"}, "why"}},
         error("invalid vesk lifecycle: invalid repository path pattern: [ab")},
        {"absolute fault path",
         {fault("VTRVS001", "/x.sql")},
         {"VTRVS001"},
         {},
         {},
         error("invalid vesk lifecycle: path must be repository-relative POSIX text: /x.sql")},
        {"fault code that is not exact",
         {fault("X", a)},
         {"VTRVS001"},
         {},
         {},
         error("invalid vesk lifecycle: expected one exact rule code: X")},
        {"overlapping exceptions",
         {fault("VTRVS001", a)},
         {"VTRVS001"},
         {exception("VTRVS001", a), exception("VTRVS001", a, "again")},
         {},
         error("invalid vesk lifecycle: overlapping exact suppressions for VTRVS001 at "
               "models/a.sql")},
        {"blank reason",
         {fault("VTRVS001", a)},
         {"VTRVS001"},
         {exception("VTRVS001", a, " \t")},
         {},
         error("invalid vesk lifecycle: suppression reason must be non-empty")},
        {"line past 32 bits",
         {fault("VTRVS001", a, max_u32 + 1, 1)},
         {"VTRVS001"},
         {},
         {},
         error("vesk fault line exceeds u32")},
        {"column past 32 bits",
         {fault("VTRVS001", a, 1, max_u32 + 1)},
         {"VTRVS001"},
         {},
         {},
         error("vesk fault column exceeds u32")},
        {"line and column past 32 bits: the line is named",
         {fault("VTRVS001", a, max_u32 + 1, max_u32 + 1)},
         {"VTRVS001"},
         {},
         {},
         error("vesk fault line exceeds u32")},
        {"the largest 32-bit position passes unchanged",
         {fault("VTRVS001", a, max_u32, max_u32)},
         {"VTRVS001"},
         {},
         {},
         Outcome{{fault("VTRVS001", a, max_u32, max_u32)}}},
        {"the first bad fault wins, and every conversion runs before the library",
         {fault("X", "/x.sql"), fault("VTRVS001", a, 1, max_u32 + 1),
          fault("VTRVS001", a, max_u32 + 1, 1)},
         {"VTRVS001"},
         {},
         {},
         error("vesk fault column exceeds u32")},
        {"no selection, no faults, valid exceptions and ignores",
         {},
         {},
         {exception("VTRVS001", a)},
         {RuleIgnore{{"VTRV"}, {"models/*.sql"}, "why"}},
         Outcome{std::vector<Fault>{}}},
    };
    // Rows run independently; streaming the name identifies the failing row.
    for (const SuppressCase& c : cases) {
        EXPECT_EQ(run(c), c.expected) << c.name;
    }
}

TEST(SuppressFaults, WithoutSuppressionsEveryFaultComesBackInOrder) {
    // Each key breaks a tie left by the keys before it; the empty remediation sorts first.
    const std::vector<Fault> sorted{
        fault("VTRVS001", "a.sql", 2, 1, "m", "r"),   fault("VTRVS001", "a.sql", 10, 1, "m", "r"),
        fault("VTRVS001", "a.sql", 10, 3, "m", "r"),  fault("VTRVS001", "a.sql", 10, 3, "n", ""),
        fault("VTRVS001", "a.sql", 10, 3, "n", "r"),  fault("VTRVS002", "a.sql", 10, 3, "a", "r"),
        fault("VTRVS001", "a/b.sql", 1, 1, "m", "r"), fault("VTRVS001", "b.sql", 1, 1, "m", "r"),
    };
    // A permutation that takes each of the eight sorted faults exactly once, so the output must
    // equal the sorted vector, with nothing lost or doubled.
    const std::vector<Fault> scrambled{sorted[5], sorted[7], sorted[3], sorted[0],
                                       sorted[6], sorted[4], sorted[2], sorted[1]};
    // The empty name and the Outcome{} in the case are not used; the result is compared with
    // sorted directly.
    EXPECT_EQ(run({"", scrambled, {"VTRVS001", "VTRVS002"}, {}, {}, Outcome{}}), Outcome{sorted});
}

// Without exceptions and ignores the faults skip the library; what comes back, or the message,
// must be what the library's road gives.
struct BothRoads {
    // Result of suppress_faults, which skips the library when no exceptions or ignores are
    // configured.
    Outcome direct;
    // Result of suppress_through_library on the same inputs.
    Outcome library;
};

// Each metadata entry sets only its code, so the selected codes need not exist in the catalogue
// and may be malformed, like "NOT A CODE". The default request has no exceptions and no ignores.
BothRoads run_both(const std::vector<Fault>& faults, const std::vector<std::string>& selected) {
    std::vector<models::RuleMetadata> metadata;
    for (const std::string& code : selected) {
        // emplace_back returns the new element, so its code can be set in place.
        metadata.emplace_back().code = code;
    }
    rules::Selection selection;
    // The pointers are taken only after metadata is complete. A push_back after this point could
    // reallocate the vector and leave the selection pointing at freed entries.
    for (const models::RuleMetadata& rule : metadata) {
        selection.push_back(&rule);
    }
    const models::EvaluateRequest request;
    return {suppress_faults(request, selection, faults),
            suppress_through_library(request, selection, faults)};
}

// Shows the order in which the checks report errors. Every fault's position is checked first. Then
// each fault in list order has its code checked before its path. The selected codes are checked
// last.
TEST(SuppressFaults, WithoutSuppressionsAsTheLibraryGives) {
    const std::string a = "models/a.sql";
    const std::string bad_code = "invalid vesk lifecycle: expected one exact rule code: ";
    const std::string bad_path =
        "invalid vesk lifecycle: path must be repository-relative POSIX "
        "text: ";
    struct Case {
        std::string_view name;
        std::vector<Fault> faults;
        std::vector<std::string> selected;
        std::string error;  // empty when the faults come back
    };
    // Paths compare as raw bytes. A proper prefix comes first, so "a.sql" comes before "a.sql/x".
    // A '.' byte is lower than '/', so "a.sql" comes before "a/b.sql". Uppercase "Z.sql" precedes
    // every lowercase path. Non-ASCII bytes sort after all of these.
    const Case cases[] = {
        {"nothing", {}, {}, ""},
        {"paths by bytes: a proper prefix first, '.' before '/', UTF-8 after ASCII",
         {fault("VTRVS001", "a.sql/x"), fault("VTRVS001", "\xc3\xa9.sql"),
          fault("VTRVS001", "a/b.sql"), fault("VTRVS001", "a.sql"), fault("VTRVS001", "Z.sql"),
          fault("VTRVS001", "a.b")},
         {"VTRVS001"},
         ""},
        {"one path, different codes, lines and columns",
         {fault("VTRVS002", a, 3, 1), fault("VTRVS001", a, 3, 1), fault("XVTRVA001", a, 3, 1),
          fault("VTRVS001", a, 2, 9), fault("VTRVS001", a, 2, 10), fault("VTRVS001", a, 10, 1)},
         {"VTRVS001", "XVTRVA001"},
         ""},
        {"ties on every number: code, message, then remediation, empty first",
         {fault("VTRVS001", a, 1, 1, "n", "r"), fault("VTRVS001", a, 1, 1, "m", "s"),
          fault("VTRVS001", a, 1, 1, "m", "r"), fault("VTRVS001", a, 1, 1, "m", ""),
          fault("VTRVS001", a, 1, 1, "m", "r"), fault("VTRVS001", a, 1, 1, "", "r")},
         {"VTRVS001"},
         ""},
        {"the largest positions", {fault("VTRVS001", a, max_u32, max_u32)}, {}, ""},
        {"a code that is not exact after good faults",
         {fault("VTRVS001", a), fault("VTRVS001", "b.sql"), fault("VTRVS01", "b.sql")},
         {"VTRVS001"},
         bad_code + "VTRVS01"},
        {"a fault's code is checked before its path",
         {fault("VTRVS001", a), fault("vtrvs001", "/b.sql")},
         {},
         bad_code + "vtrvs001"},
        {"a bad path after its good code, seen again later",
         {fault("VTRVS001", a), fault("VTRVS002", "a//b.sql"), fault("X", "a//b.sql")},
         {},
         bad_path + "a//b.sql"},
        {"every fault's code and path before the selection",
         {fault("VTRVS001", a), fault("VTRVS001", "C:x.sql")},
         {"NOT A CODE"},
         bad_path + "C:x.sql"},
        {"a selected code that is not exact",
         {fault("VTRVS001", a)},
         {"VTRVS001", "VTRV"},
         bad_code + "VTRV"},
        {"every position before any code or path",
         {fault("X", "/x.sql"), fault("VTRVS001", a, 1, max_u32 + 1)},
         {},
         "vesk fault column exceeds u32"},
        {"an empty path and an empty code",
         {fault("VTRVS001", a), fault("VTRVS001", "")},
         {},
         bad_path},
    };
    // Every case must give the same result on both roads, not just the expected one.
    for (const Case& c : cases) {
        const BothRoads both = run_both(c.faults, c.selected);
        EXPECT_EQ(both.direct, both.library) << c.name;
        // An empty error string stands for success, so success and failure are checked with a
        // single comparison.
        EXPECT_EQ(both.direct.has_value() ? "" : both.direct.error(), c.error) << c.name;
        if (both.direct) {
            // An equal size shows that no fault is dropped or merged, even in the row with two
            // identical faults.
            EXPECT_EQ(both.direct->size(), c.faults.size()) << c.name;
        }
    }
}

// The seed is fixed, so every run draws the same 400 lists and a failing round can be reproduced.
TEST(SuppressFaults, WithoutSuppressionsAsTheLibraryGivesOnRandomLists) {
    // Few values per field, so that lists are full of ties and repeats; one bad code and one bad
    // path in the pools, so that some lists fail.
    const std::vector<std::string> codes{"VTRVS001", "VTRVS002", "XVTRVA001", "VTRVQ01"};
    // "a/./b.sql" is the one bad path; "VTRVQ01" is the one bad code.
    const std::vector<std::string> paths{"a.sql", "a.sql/x", "a/b.sql", "b.sql", "a/./b.sql"};
    const std::vector<std::string> texts{"", "m", "n"};
    std::mt19937 random(2024);
    // For example, with the code pool of four entries and good = 3, a draw whose first random
    // value is divisible by 20 returns "VTRVQ01". Otherwise a second draw picks one of the first
    // three codes. The second random() runs only in that case.
    const auto pick = [&](const std::vector<std::string>& pool, std::size_t good) {
        // The last entry of a pool is bad; it is drawn rarely.
        return pool[random() % 20 == 0 ? pool.size() - 1 : random() % good];
    };
    std::size_t failed = 0;
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 11, so empty lists are drawn too.
        std::vector<Fault> faults(random() % 12);
        for (Fault& f : faults) {
            // Lines run from 1 to 3 and columns from 1 to 2, and both texts come from three values
            // that include the empty one. This makes full ties, which only the later sort keys can
            // break.
            f = fault(pick(codes, codes.size() - 1), pick(paths, paths.size() - 1),
                      1 + random() % 3, 1 + random() % 2, texts[random() % 3], texts[random() % 3]);
        }
        const BothRoads both = run_both(faults, {"VTRVS001"});
        // ASSERT stops at the first disagreement, and the message reports its round.
        ASSERT_EQ(both.direct, both.library) << "round " << round;
        failed += both.direct.has_value() ? 0 : 1;
    }
    // These bounds make sure the seeded rounds exercise both the failing road and the succeeding
    // road.
    EXPECT_GT(failed, 20U);
    EXPECT_LT(failed, 380U);
}

// In the conversion to a finding, line and column become present values, the empty remediation
// stays empty text, and the other finding fields get the fixed values shown. In the conversion
// back, absent fields become empty text and position 1, and the "symbol" field and the final flag
// are not carried into the fault.
TEST(FaultConversions, PresentAndAbsentFields) {
    const auto finding = fault_to_finding(fault("VTRVS001", "a.sql", 3, 4, "msg", ""));
    ASSERT_TRUE(finding.has_value());
    EXPECT_EQ(*finding,
              (lifecycle::Finding{"VTRVS001", "a.sql", "msg", std::nullopt, "", 3U, 4U, false}));

    const lifecycle::Finding bare{"VTRVS001",   "a.sql",      "msg",        "symbol",
                                  std::nullopt, std::nullopt, std::nullopt, true};
    EXPECT_EQ(finding_to_fault(bare), fault("VTRVS001", "a.sql", 1, 1, "msg", ""));
}

// The stale-suppression text names the code and path but leaves out the reason and the last field.
// The timeout is reported in milliseconds.
TEST(LifecycleError, Wording) {
    using Error = lifecycle::LifecycleError;
    EXPECT_EQ(lifecycle_error(Error::StaleSuppression{"VTRVS001", "a.sql", "because", "sym"}),
              "stale vesk exception suppresses no fault: VTRVS001 at a.sql");
    EXPECT_EQ(lifecycle_error(Error::HostTimeout{2500}),
              "invalid vesk lifecycle: custom host exceeded its 2500ms execution timeout");
}

// An exception path passes only when it names an existing file, or a link to one, inside the
// project directory. Directories, dangling links, absolute paths, paths that climb out through
// "..", and paths with a NUL byte all report the same "does not exist" message. The first failure
// in configuration order is the one reported.
TEST(ValidateExceptionPaths, Table) {
    TemporaryDirectory outer;
    outer.write("outside.sql", "1");
    outer.write("project/models/a.sql", "1");
    // The link target is relative, so it resolves inside models to the file written above.
    outer.link("project/models/link.sql", "a.sql");
    outer.link("project/models/dangling.sql", "gone.sql");
    const std::string project = outer / "project";

    struct Case {
        std::string_view name;
        std::vector<std::string> paths;
        std::string project_dir;
        std::string expected;  // empty when the check passes
    };
    const std::string missing = "vesk exception path does not exist: ";
    const Case cases[] = {
        {"a file", {"models/a.sql"}, project, ""},
        {"a link to a file", {"models/link.sql"}, project, ""},
        {"a file under a project directory ending in a slash", {"models/a.sql"}, project + "/", ""},
        {"missing", {"models/a.sql", "models/b.sql"}, project, missing + "models/b.sql"},
        {"a directory", {"models"}, project, missing + "models"},
        {"a dangling link", {"models/dangling.sql"}, project, missing + "models/dangling.sql"},
        {"absolute", {"/etc/passwd"}, project, missing + "/etc/passwd"},
        {"climbing out to a file that exists",
         {"../outside.sql"},
         project,
         missing + "../outside.sql"},
        {"climbing out in the middle",
         {"models/../../outside.sql"},
         project,
         missing + "models/../../outside.sql"},
        {"NUL byte", {"a\0b"s}, project, missing + "a\0b"s},
        {"the first failure in configuration order",
         {"models/x.sql", "/etc/passwd"},
         project,
         missing + "models/x.sql"},
        {"no exceptions under a missing project directory", {}, outer / "gone", ""},
        {"an exception under a missing project directory",
         {"models/a.sql"},
         outer / "gone",
         missing + "models/a.sql"},
    };
    // Every path in a row gets an exception under the same rule code; only the paths differ
    // between rows.
    for (const Case& c : cases) {
        models::EvaluateRequest request;
        request.project_dir = c.project_dir;
        for (const std::string& path : c.paths) {
            request.config.rule_exceptions.push_back(exception("VTRVS001", path));
        }
        const auto checked = validate_exception_paths(request);
        // An empty string stands for a passed check, so it is compared in the same way as an error
        // text.
        EXPECT_EQ(checked.has_value() ? "" : checked.error(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
