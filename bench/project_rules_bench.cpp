// The project-wide rules (`rules::evaluate_project`, every project-wide rule selected) on large
// projects:
//   - a typical layout: 100,000 model paths over 20 domains (two sharing a prefix), the four
//     default levels and owner depths 0 to 2, a few percent faulted, plus 10,000 container
//     declarations;
//   - deep paths: 100,000 (and 10,000) paths of 50 components, 46 of them owner directories,
//     shared near the top and branching near the bottom, with max_subdomain_depth 50.
// Each figure is the best, median and worst thread CPU time of 5 runs.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target project_rules_bench
//   taskset -c 0 ./build/bench/bench/project_rules_bench
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "models/evaluate_request.hpp"
#include "rules/main.hpp"

namespace {

using namespace vesk;

constexpr std::array<std::string_view, 4> levels = {"staging", "intermediate/clean",
                                                    "intermediate/enriched", "mart"};

using bench::thread_cpu_milliseconds;

std::string domain_name(std::size_t d) {
    // Two domains share the prefix "sales".
    if (d == 0) {
        return "sales_emea";
    }
    if (d == 1) {
        return "sales_apac";
    }
    return "domain" + std::to_string(d);
}

models::Model model_at(std::string path) {
    models::Model model;
    model.relative_path = std::move(path);
    return model;
}

models::EvaluateRequest typical_request() {
    models::EvaluateRequest request;
    request.models.reserve(100'000);
    for (std::size_t i = 0; i < 100'000; ++i) {
        const std::string root =
            "models/" + domain_name(i % 20) + "/" + std::string(levels[(i / 20) % 4]) + "/";
        const std::size_t owner = (i / 80) % 50;
        const std::string file = "model_" + std::to_string(i) + ".sql";
        switch (i % 100) {
            case 0:  // unresolved: no level
                request.models.push_back(model_at("models/" + domain_name(i % 20) + "/" + file));
                break;
            case 1:
            case 2:  // depth 2, above the default maximum of 1
                request.models.push_back(
                    model_at(root + "team" + std::to_string(owner) + "/unit/" + file));
                break;
            case 3:  // depth 0: a direct model at the level beside its owners
                request.models.push_back(model_at(root + file));
                break;
            default:
                request.models.push_back(
                    model_at(root + "team" + std::to_string(owner) + "/" + file));
        }
    }
    // Containers: one per domain and kind, buckets named after concerns (one in twenty
    // generic), and file names that now and then share a prefix.
    constexpr std::array<std::string_view, 3> roles = {"macros", "enums", "constants"};
    constexpr std::array<std::string_view, 6> buckets = {"billing",   "orders", "misc",
                                                         "customers", "",       "shipping"};
    auto& declarations = request.scope_index.declarations;
    declarations.reserve(10'000);
    for (std::size_t i = 0; i < 10'000; ++i) {
        models::ScopeDeclaration d;
        d.kind = static_cast<models::DeclarationKind>(i % 3);
        d.role = std::string(roles[i % 3]);
        d.role_root = std::string(roles[i % 3]) + "/" + domain_name((i / 3) % 20);
        const std::string_view bucket = buckets[(i / 60) % buckets.size()];
        const std::string stem = (i % 4 == 0 ? "orders_" : "item") + std::to_string(i);
        d.bucket_path = std::string(bucket);
        d.path = *d.role_root + "/" + std::string(bucket) + "/" + stem + ".sql";
        declarations.push_back(std::move(d));
    }
    return request;
}

// models/<domain>/<level>/ then 46 owner directories (30 shared, 16 branching two ways by the
// path's bits), then the file name: 50 components.
models::EvaluateRequest deep_request(std::size_t count) {
    models::EvaluateRequest request;
    request.config.thresholds["max_subdomain_depth"] = 50;
    request.models.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string path = "models/" + domain_name(i % 20) + "/" + std::string(levels[i % 4]) + "/";
        const std::size_t within = i / 20;
        // Appended piece by piece: g++ 12 warns falsely on a chain of + in this loop.
        for (std::size_t depth = 0; depth < 46; ++depth) {
            path += depth < 30 ? "area" : "p";
            path += std::to_string(depth < 30 ? depth : within >> (45 - depth));
            path += '/';
        }
        path += 'm';
        path += std::to_string(i);
        path += ".sql";
        request.models.push_back(model_at(std::move(path)));
    }
    return request;
}

void run(const char* name, const models::EvaluateRequest& request,
         const rules::SelectedRuleMap& selected) {
    std::array<double, 5> runs{};
    std::size_t faults = 0;
    for (double& took : runs) {
        const double start = thread_cpu_milliseconds();
        const auto result = rules::evaluate_project(selected, request);
        took = thread_cpu_milliseconds() - start;
        faults = result ? result->size() : 0;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%s: best %.1f ms, median %.1f ms, worst %.1f ms (%zu faults)\n", name, runs[0],
                runs[2], runs[4], faults);
}

}  // namespace

int main() {
    const std::vector<models::RuleMetadata> rules = rules::catalogue();
    rules::Selection selection;
    for (const models::RuleMetadata& rule : rules) {
        if (rule.project_wide) {
            selection.push_back(&rule);
        }
    }
    const rules::SelectedRuleMap selected = rules::selected_rule_map(selection);

    run("typical layout, 100,000 paths + 10,000 declarations", typical_request(), selected);
    run("deep paths, 100,000 x 50 components", deep_request(100'000), selected);
    run("deep paths, 10,000 x 50 components", deep_request(10'000), selected);
    return 0;
}
