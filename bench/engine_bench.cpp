// Runs the evaluation road over a generated request and reports throughput and peak memory of
// one mode per process, so that the process's peak resident size is that mode's own:
//   cold      every model evaluated (the cache folder is deleted before each round)
//   warm      every model served from the cache (one untimed round fills it first)
//   baseline  reading the request and hashing each model's SQL texts (and, when the project is
//             walked for its fingerprint, each policy file): what a warm run cannot go below
//
//   engine_bench REQUEST.json --mode cold|warm|baseline [--rounds 3]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench_support.hpp"
#include "digest/sha256.hpp"
#include "engine/main.hpp"
#include "models/evaluate_request.hpp"

namespace {

using vesk::bench::peak_rss_kib;
using vesk::bench::read_file;
using vesk::bench::seconds_since;

bool is_policy_file(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".sql" || extension == ".toml" || extension == ".yml" ||
           extension == ".yaml" || extension == ".py";
}

// Reads the request and hashes what a warm evaluation must at least look at.
bool baseline_round(const std::string& text) {
    auto request = vesk::models::read_evaluate_request(text);
    if (!request) {
        std::fprintf(stderr, "%s\n", request.error().c_str());
        return false;
    }
    vesk::digest::Sha256 digest;
    for (const auto& model : request->models) {
        digest.update(model.query_sql);
        digest.update(model.authored_sql);
    }
    if (!request->project_fingerprint) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(request->project_dir)) {
            if (entry.is_regular_file() && is_policy_file(entry.path()) &&
                entry.path().string().find("/target/") == std::string::npos) {
                digest.update(read_file(entry.path()));
            }
        }
    }
    return !digest.finish().empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--mode") != 0) {
        std::fprintf(stderr, "usage: engine_bench REQUEST.json --mode cold|warm|baseline\n");
        return 2;
    }
    const std::string_view mode = argv[3];
    int rounds = 3;
    if (argc >= 6 && std::strcmp(argv[4], "--rounds") == 0) {
        rounds = std::max(1, std::atoi(argv[5]));
    }
    const std::string text = read_file(argv[1]);

    // Sizes and the cache folder come from a reading that is gone before any round runs, so
    // the peak memory is the mode's own.
    double sql_bytes = 0;
    double models = 0;
    std::filesystem::path cache;
    {
        auto request = vesk::models::read_evaluate_request(text);
        if (!request) {
            std::fprintf(stderr, "%s\n", request.error().c_str());
            return 1;
        }
        for (const auto& model : request->models) {
            sql_bytes += static_cast<double>(model.query_sql.size());
        }
        models = static_cast<double>(request->models.size());
        cache = std::filesystem::path(request->project_dir) / "target/vesk-cache";
    }

    const auto evaluate = [&]() {
        auto response = vesk::engine::evaluate_json(text);
        if (!response) {
            std::fprintf(stderr, "%s\n", response.error().c_str());
        }
        return response.has_value();
    };
    if (mode == "warm" && !evaluate()) {
        return 1;
    }
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        if (mode == "cold") {
            std::filesystem::remove_all(cache);
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = mode == "baseline" ? baseline_round(text) : evaluate();
        if (!ok) {
            return 1;
        }
        best = std::min(best, seconds_since(start));
    }
    std::printf(
        "%-8s request %.1f MB, SQL %.1f MB, %.0f models: %.3f s, %.1f MB/s of SQL, "
        "%.0f models/s, peak RSS %.1f MB\n",
        std::string(mode).c_str(), static_cast<double>(text.size()) / 1e6, sql_bytes / 1e6, models,
        best, sql_bytes / 1e6 / best, models / best, static_cast<double>(peak_rss_kib()) / 1024.0);
    return 0;
}
