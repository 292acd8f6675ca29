/*
 * Checks that canonical_posix_parts and validate_repository_path accept and reject the same
 * strings as repository-relative POSIX paths. It also checks that each rejection is an
 * InvalidRepositoryPath carrying the input unchanged. The accepted cases are non-empty
 * slash-separated segments, none of them empty, "." or "..". The rejected cases include a leading
 * slash, a backslash, a NUL byte and a letter-and-colon drive at the start.
 */
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tolvi_policy::lifecycle::LifecycleError;
using tolvi_policy::lifecycle::_helpers::canonical_posix_parts;
using tolvi_policy::lifecycle::_helpers::validate_repository_path;

struct Case {
    std::string_view name;
    std::string input;
    bool expected;
};

TEST(RepositoryPathTest, AcceptsOnlyRelativePosixText) {
    using namespace std::string_literals;
    // Only the exact segments "." and ".." are special, so "..." and "c..d" pass. A colon is
    // rejected only after a single leading letter, so "ab:c" and "dir/C:x" pass while "C:", "c:/x"
    // and "C:rest/file" fail. Glob and non-ASCII characters are not restricted.
    const std::vector<Case> cases = {
        {"nested file", "models/orders.sql", true},
        {"single segment", "a", true},
        {"dots inside segments", "a.b/c..d", true},
        {"colon after first segment", "dir/C:x", true},
        {"colon after two letters", "ab:c", true},
        {"glob characters are not restricted", "m/*/?[x]{a,b}", true},
        {"non-ascii", "modèles/ö.sql", true},
        {"three dots", "...", true},
        {"empty", "", false},
        {"absolute", "/abs", false},
        {"trailing slash", "a/", false},
        {"double slash", "a//b", false},
        {"leading dot", "./a", false},
        {"inner dot", "a/./b", false},
        {"trailing dot dot", "a/..", false},
        {"lone dot dot", "..", false},
        {"lone dot", ".", false},
        {"backslash", "a\\b", false},
        {"drive alone", "C:", false},
        {"lower drive with path", "c:/x", false},
        {"drive with rest", "C:rest/file", false},
        {"nul byte", "a\0b"s, false},
        {"lone slash", "/", false},
    };
    // Both checks run on each input, and their verdicts must match the expected flag, so the two
    // functions cannot drift apart on any case.
    for (const Case& c : cases) {
        EXPECT_EQ(canonical_posix_parts(c.input), c.expected) << c.name;
        auto checked = validate_repository_path(c.input);
        EXPECT_EQ(checked.has_value(), c.expected) << c.name;
        if (!checked) {
            // The error holds the rejected input byte for byte, including an embedded NUL.
            EXPECT_EQ(checked.error(),
                      LifecycleError(LifecycleError::InvalidRepositoryPath{c.input}))
                << c.name;
        }
    }
}

}  // namespace
