/*
 * Runs the selected SQL unit-test and scenario rules over one request. It looks up the five rule
 * codes and returns no faults when none of them is selected. Otherwise it sorts the request's test
 * blocks and scenarios by reference into one SortedFacts. Only when the mirroring or
 * structured-name rule is selected does it build the scope lookup and each block's target parents,
 * once for both rules. The checks then push into one collector in a fixed order, and its faults
 * are returned.
 */
#include "rules/_helpers/sql_test_policy/evaluate_project.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <tuple>

#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/sql_test_policy/checks.hpp"
#include "rules/_helpers/sql_test_policy/mirroring.hpp"

namespace vesk::rules::_helpers::sql_test_policy {

namespace {

// Indices 0..n-1 sorted by `key`, ties in index order (a stable sort of references, without
// std::stable_sort, which our clang build's standard library flags as deprecated).
template <class Fact, class Key>
[[nodiscard]] std::vector<const Fact*> sorted_references(const std::vector<Fact>& facts, Key key) {
    // The sort works on positions rather than copies, so the returned pointers address the
    // caller's vector, which must outlive them.
    std::vector<std::size_t> order(facts.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        // Appending the index to the key makes every two keys distinct, so std::sort gives the
        // order a stable sort would: indices 3 and 1 with equal keys k compare as (k, 1) < (k, 3),
        // keeping request order.
        return std::tuple_cat(key(facts[left]), std::tie(left)) <
               std::tuple_cat(key(facts[right]), std::tie(right));
    });
    std::vector<const Fact*> sorted;
    sorted.reserve(facts.size());
    for (const std::size_t index : order) {
        sorted.push_back(&facts[index]);
    }
    return sorted;
}

}  // namespace

std::expected<std::vector<models::Fault>, std::string> evaluate_project(
    const SelectedRuleMap& selected, const models::EvaluateRequest& request) {
    using evaluation::selected_rule;
    const models::RuleMetadata* canonical_roots = selected_rule(selected, "VTRVT001");
    const models::RuleMetadata* file_names = selected_rule(selected, "VTRVT002");
    const models::RuleMetadata* mirroring = selected_rule(selected, "VTRVT003");
    const models::RuleMetadata* structured_names = selected_rule(selected, "VTRVT004");
    const models::RuleMetadata* scenario_descriptions = selected_rule(selected, "VTRVT101");
    if (canonical_roots == nullptr && file_names == nullptr && mirroring == nullptr &&
        structured_names == nullptr && scenario_descriptions == nullptr) {
        // With no rule selected, both the sorting and the lookup construction are skipped.
        return std::vector<models::Fault>{};
    }

    // std::string compares its bytes as unsigned, which is the byte order wanted here.
    SortedFacts facts{
        .blocks = sorted_references(request.sql_tests,
                                    [](const models::SqlTestFact& block) {
                                        return std::tie(block.source_path, block.block_index);
                                    }),
        .scenarios = sorted_references(
            request.sql_scenarios,
            [](const models::SqlScenarioFact& scenario) { return std::tie(scenario.source_path); }),
        .model_parents = {},
    };

    // Left empty unless a rule that needs it is selected; it is dereferenced below only when
    // mirroring is selected, which guarantees it was emplaced.
    std::optional<ScopeLookup> lookup;
    if (mirroring != nullptr || structured_names != nullptr) {
        lookup.emplace(request.scope_index);
        facts.model_parents.reserve(facts.blocks.size());
        for (const models::SqlTestFact* block : facts.blocks) {
            // model_parents stays index-aligned with blocks: a non-model block gets an empty
            // optional, and so does a model block whose targets target_parents cannot resolve.
            if (block->mode == models::SqlTestMode::Model) {
                facts.model_parents.push_back(target_parents(*lookup, *block));
            } else {
                facts.model_parents.emplace_back();
            }
        }
    }

    FaultCollector collector;
    if (canonical_roots != nullptr) {
        check_canonical_roots(*canonical_roots, facts, collector);
    }
    if (file_names != nullptr) {
        check_file_names(*file_names, facts, collector);
    }
    if (mirroring != nullptr) {
        check_mirroring(*mirroring, facts, *lookup, request.config.sql_tests.pipeline_directory,
                        collector);
    }
    if (structured_names != nullptr) {
        check_structured_names(*structured_names, facts, collector);
    }
    if (scenario_descriptions != nullptr) {
        check_scenario_descriptions(*scenario_descriptions, facts, collector);
    }
    // The faults come out in the order the checks above pushed them, so rule order is the call
    // order here.
    return std::move(collector).take();
}

}  // namespace vesk::rules::_helpers::sql_test_policy
