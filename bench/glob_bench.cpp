// Glob matching: a typical ignore set against many repository paths, and a star-heavy pattern
// against ever longer paths, whose time must grow linearly with the path.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target glob_bench && ./build/bench/bench/glob_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "glob/main.hpp"

namespace {

using vesk::glob::GlobSet;
using vesk::glob::Options;

using vesk::bench::seconds_since;

}  // namespace

int main() {
    const std::vector<std::string> ignore_patterns = {"**/legacy_*.sql", "models/staging/**",
                                                      "models/{marts,reports}/*_tmp.sql",
                                                      "**/[0-9][0-9]_*.sql", "snapshots/**/*.sql"};
    const GlobSet ignores = *GlobSet::compile(ignore_patterns, Options::library());
    std::vector<std::string> paths;
    for (int i = 0; i < 100000; ++i) {
        paths.push_back("models/domain_" + std::to_string(i % 50) + "/sub/model_" +
                        std::to_string(i) + ".sql");
    }
    std::size_t hits = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) {
        hits += ignores.is_match(path) ? 1 : 0;
    }
    const double typical = seconds_since(start);
    std::printf("ignore set, %zu paths: %.1f ns/path (%zu hits)\n", paths.size(),
                typical * 1e9 / static_cast<double>(paths.size()), hits);

    const GlobSet stars =
        *GlobSet::compile(std::vector<std::string>{"*a*a*a*a*a*a*a*a*a*a*b"}, Options::library());
    for (std::size_t length : {1000u, 10000u, 100000u}) {
        const std::string path(length, 'a');
        start = std::chrono::steady_clock::now();
        const bool matched = stars.is_match(path);
        std::printf("*a*a*a*a*a*a*a*a*a*a*b vs %zu a's: %.3f ms (match %d)\n", length,
                    seconds_since(start) * 1e3, matched ? 1 : 0);
    }
    return 0;
}
