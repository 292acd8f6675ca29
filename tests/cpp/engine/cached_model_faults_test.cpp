// A cache hit never serves the first-model checks' stored faults: they are dropped, and run
// afresh only for the model at position 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/_helpers/evaluation.hpp"
#include "rules/main.hpp"

namespace vesk::engine::_helpers::evaluation {
namespace {

// A fault for models/a.sql with the given code; only the code differs between the stored faults.
models::Fault fault(std::string code) {
    return {std::move(code), "models/a.sql", 1, 1, "m", "r"};
}

std::vector<std::string> codes(const std::vector<models::Fault>& faults) {
    std::vector<std::string> out;
    for (const models::Fault& f : faults) {
        out.push_back(f.code);
    }
    return out;
}

// Two public enums, status and state, share the same member and value; the fresh run at position 0
// reports this at status's path.
models::EvaluateRequest request_with_duplicate_enums() {
    models::EvaluateRequest request;
    models::Declaration status;
    status.name = "status";
    status.relative_path = "enums/sales/status.yml";
    status.members.push_back({"open", json::Value("open")});
    models::Declaration copy = status;
    copy.name = "state";
    request.public_enums = {status, copy};
    return request;
}

TEST(CachedModelFaults, DropsFirstModelFaultsAndRunsThemAfreshAtPositionZero) {
    const auto catalogue = rules::catalogue();
    rules::SelectedRuleMap selected;
    // Every catalogued rule is selected under its code; the map points into catalogue, which must
    // outlive it.
    for (const models::RuleMetadata& rule : catalogue) {
        selected.emplace(rule.code, &rule);
    }
    const models::EvaluateRequest request = request_with_duplicate_enums();
    const std::vector<models::Fault> stored{fault("VTRVS001"), fault("VTRVH101"),
                                            fault("VTRVX201")};

    // At position 3 the stored VTRVH101 and VTRVX201 are dropped and nothing runs afresh, which
    // leaves VTRVS001.
    EXPECT_EQ(codes(cached_model_faults(stored, 3, request.config, selected, request)),
              (std::vector<std::string>{"VTRVS001"}));

    // At position 0 the check runs again and adds VTRVH101 from the enums, while the stored
    // VTRVX201 still does not come back.
    const auto first = cached_model_faults(stored, 0, request.config, selected, request);
    ASSERT_EQ(codes(first), (std::vector<std::string>{"VTRVS001", "VTRVH101"}));
    EXPECT_EQ(first[1].path, "enums/sales/status.yml");

    // With VTRVH101 no longer selected, the fresh run at position 0 adds nothing.
    selected.erase("VTRVH101");
    EXPECT_EQ(codes(cached_model_faults(stored, 0, request.config, selected, request)),
              (std::vector<std::string>{"VTRVS001"}));
}

}  // namespace
}  // namespace vesk::engine::_helpers::evaluation
