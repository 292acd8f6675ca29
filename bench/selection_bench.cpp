// Rule selection at the largest scale a request can reach: all 26,000 custom codes (XVTRVA000 to
// XVTRVZ999) beside the 44 built-in rules, chosen by selectors of each kind. Each figure is the
// best thread CPU time of the rounds (3 unless given), with the number of rules selected.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target selection_bench
//   taskset -c 0 ./build/bench/bench/selection_bench [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "models/custom_rule.hpp"
#include "rules/main.hpp"

namespace {

using namespace vesk;
using bench::thread_cpu_milliseconds;

std::vector<std::string> all_custom_codes() {
    std::vector<std::string> codes;
    for (char family = 'A'; family <= 'Z'; ++family) {
        for (int number = 0; number < 1000; ++number) {
            char code[16];
            std::snprintf(code, sizeof code, "XVTRV%c%03d", family, number);
            codes.emplace_back(code);
        }
    }
    return codes;
}

// Every other rule is on by default, so prefixes select half of them and exact codes the rest.
std::vector<models::CustomRule> custom_rules(const std::vector<std::string>& codes) {
    const std::string family = "custom";
    const std::string fingerprint = "f";
    std::vector<models::CustomRule> rules;
    rules.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        models::CustomRule& rule = rules.emplace_back();
        rule.code = codes[i];
        rule.family = family;
        rule.slug = codes[i];
        rule.message = codes[i];
        rule.enabled_by_default = i % 2 == 0;
        rule.implementation_fingerprint = fingerprint;
    }
    // Request order is not code order.
    std::ranges::reverse(rules);
    return rules;
}

// The best thread CPU milliseconds of `rounds` runs of `run`, which answers a count.
void row(const char* name, int rounds, const std::function<std::size_t()>& run) {
    double best = 1e300;
    std::size_t count = 0;
    for (int round = 0; round < rounds; ++round) {
        const double start = thread_cpu_milliseconds();
        count = run();
        best = std::min(best, thread_cpu_milliseconds() - start);
    }
    std::printf("%-62s %10.1f ms  %6zu rules\n", name, best, count);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<std::string> codes = all_custom_codes();
    const std::vector<models::CustomRule> custom = custom_rules(codes);
    const auto rules = rules::with_custom(custom);
    if (!rules) {
        std::fprintf(stderr, "%s\n", rules.error().c_str());
        return 1;
    }
    std::vector<std::string> reversed(codes.rbegin(), codes.rend());
    std::vector<std::string> every_other;
    for (std::size_t i = 1; i < codes.size(); i += 2) {
        every_other.push_back(codes[i]);
    }
    const std::vector<std::string> namespaces{"VTRV", "XVTRV"};
    const std::vector<std::string> none;

    const auto selected = [&](const std::vector<std::string>& select,
                              const std::vector<std::string>& ignore) {
        const auto selection = rules::select(*rules, select, ignore);
        if (!selection) {
            std::fprintf(stderr, "%s\n", selection.error().c_str());
            std::exit(1);
        }
        return selection->size();
    };

    row("with_custom: 26,000 custom rules", rounds,
        [&] { return rules::with_custom(custom)->size(); });
    row("select: 26,000 exact codes", rounds, [&] { return selected(reversed, none); });
    row("select: both namespaces, ignore 13,000 exact codes", rounds,
        [&] { return selected(namespaces, every_other); });
    row("select: 26,000 exact codes, ignore 13,000 exact codes", rounds,
        [&] { return selected(reversed, every_other); });
    return 0;
}
