/*
 * Checks that each LifecycleError variant in the table below renders its fixed message through
 * display(), that text payloads keep embedded NUL bytes, and that numeric payloads print at full
 * unsigned 64-bit width. Each error is built from one of the nested variant structs, which
 * converts implicitly into LifecycleError. A final test copies an error and checks that the copy
 * holds the same active variant and fields.
 */
#include "tolvi_policy/lifecycle/errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using tolvi_policy::lifecycle::HostOutputStream;
using tolvi_policy::lifecycle::LifecycleError;

// One table row: name only labels a failing expectation, error is the value under test, and
// expected is its exact display text.
struct Case {
    std::string_view name;
    LifecycleError error;
    std::string_view expected;
};

// The rows pin the edge cases of message assembly. Capabilities are joined with ", ": one name
// gets no separator, and an empty list still leaves the trailing ": ". StaleSuppression adds
// "::symbol" whenever the optional symbol is present, so a present but empty symbol still yields
// "a.sql::". The protocol row uses 4294967295, the largest 32-bit unsigned value, so it shows the
// number printed as unsigned rather than wrapped negative.
TEST(LifecycleErrorTest, DisplayTextOfEveryVariant) {
    const std::vector<Case> cases = {
        {"batch schema", LifecycleError::UnsupportedBatchSchema{2, 1},
         "unsupported analysis batch schema 2; expected 1"},
        {"two capabilities", LifecycleError::MissingCapabilities{{"a", "b"}},
         "analysis runtime is missing required capabilities: a, b"},
        {"one capability", LifecycleError::MissingCapabilities{{"a"}},
         "analysis runtime is missing required capabilities: a"},
        {"no capability", LifecycleError::MissingCapabilities{{}},
         "analysis runtime is missing required capabilities: "},
        {"repository path", LifecycleError::InvalidRepositoryPath{"/abs"},
         "path must be repository-relative POSIX text: /abs"},
        {"path pattern", LifecycleError::InvalidPathPattern{"[ab"},
         "invalid repository path pattern: [ab"},
        {"exact code", LifecycleError::ExpectedExactRuleCode{"VTRVS"},
         "expected one exact rule code: VTRVS"},
        {"input message alone",
         LifecycleError::InvalidInput{"suppression reason must be non-empty"},
         "suppression reason must be non-empty"},
        {"stale without symbol",
         LifecycleError::StaleSuppression{"VTRVS000", "models/a.sql", "legacy", std::nullopt},
         "rule suppression no longer matches a finding: VTRVS000 models/a.sql. Remove it or "
         "update its scope. Reason: legacy"},
        {"stale with symbol",
         LifecycleError::StaleSuppression{"VTRVS000", "models/a.sql", "legacy", "orders"},
         "rule suppression no longer matches a finding: VTRVS000 models/a.sql::orders. Remove it "
         "or update its scope. Reason: legacy"},
        {"stale with empty symbol", LifecycleError::StaleSuppression{"VTRVS000", "a.sql", "r", ""},
         "rule suppression no longer matches a finding: VTRVS000 a.sql::. Remove it or update "
         "its scope. Reason: r"},
        {"serialization", LifecycleError::SerializationFailed{"x"}, "serialization failed: x"},
        {"cache", LifecycleError::CacheOperationFailed{"x"}, "cache operation failed: x"},
        {"launch", LifecycleError::HostLaunchFailed{"x"}, "could not launch custom host: x"},
        {"host failed", LifecycleError::HostFailed{"exit status: 3"},
         "custom host failed: exit status: 3"},
        {"timeout", LifecycleError::HostTimeout{1500},
         "custom host exceeded its 1500ms execution timeout"},
        {"stderr limit", LifecycleError::HostCaptureLimit{HostOutputStream::Stderr, 1048576},
         "custom host stderr exceeded its 1048576-byte capture limit"},
        {"stdout limit", LifecycleError::HostCaptureLimit{HostOutputStream::Stdout, 16777216},
         "custom host stdout exceeded its 16777216-byte capture limit"},
        {"protocol", LifecycleError::HostProtocolMismatch{4294967295u, 1},
         "incompatible custom-host protocol 4294967295; expected 1"},
        {"runtime version", LifecycleError::HostRuntimeVersionMismatch{"2.0", "1.0"},
         "custom-host runtime version 2.0 does not match 1.0"},
        {"host response", LifecycleError::InvalidHostResponse{"x"},
         "invalid custom-host response: x"},
    };
    // EXPECT rather than ASSERT, so one run reports every mismatching variant, each tagged with
    // its case name.
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.display(), c.expected) << c.name;
    }
}

TEST(LifecycleErrorTest, TextsKeepNulBytesAndLargeNumbers) {
    using namespace std::string_literals;
    // The std::string literal operator keeps the NUL, giving a 3-byte string; a plain char literal
    // would end at the NUL and give just "a".
    LifecycleError error = LifecycleError::InvalidInput{"a\0b"s};
    // Comparing against the same 3-byte literal shows display() returns an InvalidInput message
    // byte for byte, with nothing after the NUL lost.
    EXPECT_EQ(error.display(), "a\0b"s);
    // 18446744073709551615 is the largest unsigned 64-bit value, so the expected text shows the
    // timeout formatted as a full decimal with no overflow.
    LifecycleError timeout = LifecycleError::HostTimeout{18446744073709551615ull};
    EXPECT_EQ(timeout.display(),
              "custom host exceeded its 18446744073709551615ms execution timeout");
}

// Equality alone would not show which variant is held, so the test also checks is<> and then
// get_if<> for both the held type and another type.
TEST(LifecycleErrorTest, CopyIsAnIndependentCloneOfTheVariant) {
    LifecycleError original = LifecycleError::HostCaptureLimit{HostOutputStream::Stdout, 7};
    LifecycleError copy = original;
    EXPECT_EQ(copy, original);
    ASSERT_TRUE(copy.is<LifecycleError::HostCaptureLimit>());
    EXPECT_EQ(copy.get_if<LifecycleError::HostCaptureLimit>()->limit, 7u);
    // get_if for a variant that is not held yields nullptr rather than throwing.
    EXPECT_EQ(copy.get_if<LifecycleError::HostTimeout>(), nullptr);
}

}  // namespace
