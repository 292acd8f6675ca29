// The five SQL unit-test and scenario rules. Each runs over the sorted views of one request's
// facts and pushes its faults, anchored at line 1, column 1 of the test or scenario file.
//
//   if (const auto* rule = selected_rule(selected, "VTRVT001")) {
//       check_canonical_roots(*rule, view, collector);
//   }
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "models/fault.hpp"
#include "models/rule_metadata.hpp"
#include "models/sql_test_facts.hpp"
#include "rules/_helpers/sql_test_policy/mirroring.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

// One call's facts in check order, by reference: blocks by (source path bytes, block index),
// scenarios by source path, ties in request order.
struct SortedFacts {
    std::vector<const models::SqlTestFact*> blocks;
    std::vector<const models::SqlScenarioFact*> scenarios;
    // Per sorted block, the relative parents of its target models (see `target_parents`), worked
    // out once for the mirroring and the naming rule; none for a block of another mode.
    std::vector<std::optional<std::vector<Components>>> model_parents;
};

// Unit tests live beneath "tests/unit/", scenarios beneath "tests/scenarios/", each under exactly
// that ownership root.
void check_canonical_roots(const models::RuleMetadata& rule, const SortedFacts& facts,
                           FaultCollector& collector);

// Unit-test files are named test_<subject>[__<behavior>].sql, agreeing with the block's
// "subject: behavior" name; scenario files <subject>__<behavior>.sql.
void check_file_names(const models::RuleMetadata& rule, const SortedFacts& facts,
                      FaultCollector& collector);

// A unit test's directory mirrors where the models, functions or macros it tests live.
void check_mirroring(const models::RuleMetadata& rule, const SortedFacts& facts,
                     const ScopeLookup& lookup, std::string_view pipeline_directory,
                     FaultCollector& collector);

// A unit-test block is named "subject: behavior", specifically, with a subject naming its target.
void check_structured_names(const models::RuleMetadata& rule, const SortedFacts& facts,
                            FaultCollector& collector);

// A scenario states a concrete business behavior, in its description and its file name.
void check_scenario_descriptions(const models::RuleMetadata& rule, const SortedFacts& facts,
                                 FaultCollector& collector);

// The structured-name fault of one block: the reason, and a remediation proposing the subject
// (or a placeholder when there is none to propose).
[[nodiscard]] models::Fault name_fault(const models::RuleMetadata& rule,
                                       const models::SqlTestFact& block, std::string_view reason,
                                       std::optional<std::string_view> subject);

}  // namespace vesk::rules::_helpers::sql_test_policy
