// The SQL unit-test and scenario rules, all five selected, on a large project: 10,000 unit-test
// blocks (every mode, one to three target models) and 10,000 scenarios against a scope index of
// 100,000 resources and 10,000 declarations. Names mix ASCII with other scripts.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target sql_test_policy_bench
//   taskset -c 0 ./build/bench/bench/sql_test_policy_bench
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "models/evaluate_request.hpp"
#include "rules/_helpers/sql_test_policy/evaluate_project.hpp"
#include "rules/main.hpp"

namespace {

using namespace vesk;

constexpr std::size_t block_count = 10'000;
constexpr std::size_t scenario_count = 10'000;
constexpr std::size_t resource_count = 100'000;
constexpr std::size_t function_count = 10'000;  // among the resources
constexpr std::size_t declaration_count = 10'000;

// Behaviors of 15 to 60 bytes, some outside ASCII.
constexpr std::array<std::string_view, 6> behaviors = {
    "late shipments are flagged",
    "Überfällige Bestellungen werden markiert",
    "refunds return the full amount to the card",
    "doublons éliminés",
    "注文の重複は一件にまとめられる",
    "works",
};

using bench::thread_cpu_milliseconds;

std::string model_name(std::size_t i) {
    return "model_" + std::to_string(i);
}

models::EvaluateRequest build_request() {
    models::EvaluateRequest request;
    auto& resources = request.scope_index.resources;
    resources.reserve(resource_count);
    for (std::size_t i = 0; i < resource_count - function_count; ++i) {
        models::ScopeResource resource;
        resource.identity = "model:" + std::to_string(i);
        resource.kind = models::ResourceKind::Model;
        resource.name = model_name(i);
        resource.path = "models/domain_" + std::to_string(i % 50) + "/area_" +
                        std::to_string(i % 7) + "/" + resource.name + ".sql";
        resource.ownership_root = "models";
        resources.push_back(std::move(resource));
    }
    for (std::size_t i = 0; i < function_count; ++i) {
        models::ScopeResource resource;
        resource.identity = "function:" + std::to_string(i);
        resource.kind = models::ResourceKind::Function;
        resource.name = "fn_" + std::to_string(i);
        resource.path = "functions/money_" + std::to_string(i % 20) + "/" + resource.name + ".sql";
        resource.ownership_root = "functions";
        resources.push_back(std::move(resource));
    }
    for (std::size_t i = 0; i < declaration_count; ++i) {
        models::ScopeDeclaration declaration;
        declaration.identity = "macro:" + std::to_string(i);
        declaration.kind = models::DeclarationKind::Macro;
        declaration.name = "macro_" + std::to_string(i);
        declaration.path =
            "macros/area_" + std::to_string(i % 30) + "/" + declaration.name + ".sql";
        declaration.ownership_root = "macros";
        request.scope_index.declarations.push_back(std::move(declaration));
    }

    // Listed from the last file to the first, so the sort has work to do.
    for (std::size_t n = block_count; n-- > 0;) {
        const std::size_t i = n * 7919 % (resource_count - function_count);
        models::SqlTestFact block;
        block.ownership_root = "tests/unit";
        block.block_index = n % 3;
        const std::string_view behavior = behaviors[n % behaviors.size()];
        switch (n % 4) {
            case 0:
            case 1: {
                block.mode = models::SqlTestMode::Model;
                for (std::size_t t = 0; t <= n % 3; ++t) {
                    block.target_model_names.push_back(model_name(i + t * 50));
                }
                block.source_path = "tests/unit/domain_" + std::to_string(i % 50) + "/test_" +
                                    model_name(i) + "__late.sql";
                block.explicit_name = model_name(i) + ": " + std::string(behavior);
                break;
            }
            case 2: {
                block.mode = n % 8 == 2 ? models::SqlTestMode::Udf : models::SqlTestMode::TableFn;
                const std::string name = "fn_" + std::to_string(n % function_count);
                block.tested_resources.push_back({models::DirectTestResourceKind::Udf, name});
                block.source_path = "tests/unit/functions/money_" + std::to_string(n % 20) +
                                    "/test_" + name + ".sql";
                block.explicit_name = "Größe: " + std::string(behavior);
                break;
            }
            default: {
                block.mode = models::SqlTestMode::Macro;
                const std::string name = "macro_" + std::to_string(n % declaration_count);
                block.tested_resources.push_back({models::DirectTestResourceKind::Macro, name});
                block.source_path = "tests/unit/macros/area_" + std::to_string(n % 30) + "/test_" +
                                    name + "__expands.sql";
                if (n % 5 != 0) {
                    block.explicit_name = name + ": " + std::string(behavior);
                }
                break;
            }
        }
        request.sql_tests.push_back(std::move(block));
    }
    for (std::size_t n = scenario_count; n-- > 0;) {
        models::SqlScenarioFact scenario;
        scenario.ownership_root = "tests/scenarios";
        scenario.source_path = "tests/scenarios/checkout_" + std::to_string(n) +
                               (n % 9 == 0 ? "__case_2.sql" : "__refund_flow.sql");
        scenario.name = "checkout " + std::to_string(n);
        if (n % 11 != 0) {
            scenario.description = std::string(behaviors[n % behaviors.size()]);
        }
        request.sql_scenarios.push_back(std::move(scenario));
    }
    return request;
}

}  // namespace

int main() {
    const models::EvaluateRequest request = build_request();
    const std::vector<models::RuleMetadata> rules = rules::catalogue();
    rules::Selection selection;
    for (const models::RuleMetadata& rule : rules) {
        if (rule.code.starts_with("VTRVT")) {
            selection.push_back(&rule);
        }
    }
    const rules::SelectedRuleMap selected = rules::selected_rule_map(selection);

    constexpr int rounds = 7;
    std::array<double, rounds> wall{};
    std::array<double, rounds> cpu{};
    std::size_t fault_count = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_milliseconds();
        const auto faults = rules::_helpers::sql_test_policy::evaluate_project(selected, request);
        cpu[round] = thread_cpu_milliseconds() - cpu_start;
        wall[round] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        fault_count = faults ? faults->size() : 0;
    }
    std::ranges::sort(wall);
    std::ranges::sort(cpu);
    std::printf(
        "%zu blocks, %zu scenarios, %zu resources, %zu declarations, %zu rules, %zu faults\n",
        request.sql_tests.size(), request.sql_scenarios.size(),
        request.scope_index.resources.size(), request.scope_index.declarations.size(),
        selection.size(), fault_count);
    std::printf("evaluate_project wall: best %.1f ms, median %.1f ms, worst %.1f ms\n",
                wall.front(), wall[rounds / 2], wall.back());
    std::printf("evaluate_project CPU:  best %.1f ms, median %.1f ms, worst %.1f ms\n", cpu.front(),
                cpu[rounds / 2], cpu.back());
}
