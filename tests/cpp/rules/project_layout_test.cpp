// The domain layout and declaration container rules against the hand-written fixture cases.
#include <gtest/gtest.h>

#include "json/main.hpp"
#include "project_cases.hpp"
#include "rules/_helpers/domain_layout/evaluate_project.hpp"

namespace vesk::rules::_helpers::domain_layout {
namespace {

// Each fault is one compact JSON line, so a failing case prints both lists in full.
std::string shown(const std::vector<models::Fault>& faults) {
    std::string out;
    for (const models::Fault& fault : faults) {
        out += json::write_compact(fault) + "\n";
    }
    return out;
}

TEST(ProjectLayout, FixtureCases) {
    const auto cases = test_cases::read_project_cases(
        VESK_SOURCE_DIR "/tests/cpp/rules/fixtures/project_layout.json");
    // Reading failures only EXPECT and return fewer or no cases. The ASSERT stops a run whose
    // fixture yielded too few cases, so an empty loop cannot pass silently.
    ASSERT_GE(cases.size(), 29U);
    for (const test_cases::ProjectCase& c : cases) {
        const auto faults = evaluate_project(c.selected(), c.request);
        EXPECT_EQ(faults, c.faults) << c.name << "\nactual:\n"
                                    << shown(faults) << "expected:\n"
                                    << shown(c.faults);
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::domain_layout
