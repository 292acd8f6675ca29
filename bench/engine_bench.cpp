// Runs the evaluation road over a generated request and reports throughput and peak memory of
// one mode per process, so that the process's peak resident size is that mode's own:
//   cold      every model evaluated (the cache folder is deleted before each round)
//   warm      every model served from the cache (one untimed round fills it first)
//   off       every model evaluated with the configuration's cache switched off: nothing under
//             the cache folder is read or written
//   baseline  reading the request and hashing each model's SQL texts (and, when the project is
//             walked for its fingerprint, each policy file): what a warm run cannot go below
//
//   engine_bench REQUEST.json --mode cold|warm|off|baseline [--rounds 3] [--caller-heap MB]
//
// The evaluating modes also report the response's faults per model, which shows how fault-heavy
// the project is. --caller-heap first fills the heap with about MB megabytes of blocks of mixed
// sizes and frees every other one, as a long-lived caller's heap is: what a call costs beside
// such a heap shows whether its cost follows the request or the caller.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "digest/sha256.hpp"
#include "engine/main.hpp"
#include "json/main.hpp"
#include "models/evaluate_request.hpp"

namespace {

using vesk::bench::peak_rss_kib;
using vesk::bench::read_file;
using vesk::bench::seconds_since;
using vesk::bench::thread_cpu_milliseconds;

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

// The request text with the configuration's cache switched off, every other byte as it was. The
// top-level "config" object is found by a scan of the text (a value tree of the whole request
// would count in this mode's peak memory); a configuration that already names a cache is
// refused by the request reader as a repeated key.
std::optional<std::string> without_cache(std::string text) {
    constexpr std::string_view cache_off = R"("cache":{"enabled":false})";
    const auto skip_blanks = [&](std::size_t at) {
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr) {
            ++at;
        }
        return at;
    };
    int depth = 0;
    std::size_t first_brace = std::string::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const std::size_t begin = at;
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                at += text[at] == '\\' ? 1 : 0;
            }
            const std::string_view key(text.data() + begin, at + 1 - begin);
            const std::size_t colon = skip_blanks(at + 1);
            if (depth == 1 && key == "\"config\"" && colon < text.size() && text[colon] == ':') {
                const std::size_t brace = skip_blanks(colon + 1);
                if (brace >= text.size() || text[brace] != '{') {
                    std::fprintf(stderr, "the request's config is no JSON object\n");
                    return std::nullopt;
                }
                const bool empty =
                    skip_blanks(brace + 1) < text.size() && text[skip_blanks(brace + 1)] == '}';
                text.insert(brace + 1, std::string(cache_off) + (empty ? "" : ","));
                return text;
            }
        } else if (c == '{' || c == '[') {
            first_brace = depth == 0 && c == '{' ? at : first_brace;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    if (first_brace == std::string::npos) {
        std::fprintf(stderr, "the request is no JSON object\n");
        return std::nullopt;
    }
    const bool empty =
        skip_blanks(first_brace + 1) < text.size() && text[skip_blanks(first_brace + 1)] == '}';
    text.insert(first_brace + 1,
                "\"config\":{" + std::string(cache_off) + "}" + (empty ? "" : ","));
    return text;
}

// About `megabytes` MB of blocks of 64 B to 16 KiB, every other one freed: the half that stays
// keeps the freed ones from merging, so the heap holds as many free blocks as live ones.
std::vector<std::unique_ptr<char[]>> half_freed_heap(double megabytes) {
    std::vector<std::unique_ptr<char[]>> blocks;
    std::uint32_t state = 12345;
    double bytes = 0;
    while (bytes < megabytes * 1e6) {
        state = state * 1664525u + 1013904223u;
        const std::size_t size = std::size_t{64} << ((state >> 16) % 9);
        auto block = std::make_unique<char[]>(size);
        std::memset(block.get(), 1, size);
        blocks.push_back(std::move(block));
        bytes += static_cast<double>(size);
    }
    for (std::size_t index = 0; index < blocks.size(); index += 2) {
        blocks[index].reset();
    }
    return blocks;
}

// The number of faults in a response text, or -1 when it cannot be read.
double fault_count(const std::string& response) {
    auto value = vesk::json::read_value(response);
    const vesk::json::Object* object = value ? value->as_object() : nullptr;
    const vesk::json::Value* faults = object != nullptr ? object->find("faults") : nullptr;
    const vesk::json::Array* array = faults != nullptr ? faults->as_array() : nullptr;
    return array != nullptr ? static_cast<double>(array->size()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--mode") != 0) {
        std::fprintf(stderr,
                     "usage: engine_bench REQUEST.json --mode cold|warm|off|baseline "
                     "[--rounds N] [--caller-heap MB]\n");
        return 2;
    }
    const std::string_view mode = argv[3];
    if (mode != "cold" && mode != "warm" && mode != "off" && mode != "baseline") {
        std::fprintf(stderr, "unknown mode %s\n", argv[3]);
        return 2;
    }
    int rounds = 3;
    double caller_heap_mb = 0;
    for (int arg = 4; arg + 1 < argc; arg += 2) {
        if (std::strcmp(argv[arg], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[arg + 1]));
        } else if (std::strcmp(argv[arg], "--caller-heap") == 0) {
            caller_heap_mb = std::max(0.0, std::atof(argv[arg + 1]));
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[arg]);
            return 2;
        }
    }
    const auto caller_heap = half_freed_heap(caller_heap_mb);
    // One copy of the request text only, so the peak memory holds it once.
    std::string text = read_file(argv[1]);
    const double request_bytes = static_cast<double>(text.size());
    if (mode == "off") {
        auto changed = without_cache(std::move(text));
        if (!changed) {
            return 1;
        }
        text = std::move(*changed);
    }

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

    // No response is kept across rounds (it would count in the peak): the faults are counted on
    // one more evaluation after the peak was taken.
    const auto evaluate = [&]() {
        auto response = vesk::engine::evaluate_json(text);
        if (!response) {
            std::fprintf(stderr, "%s\n", response.error().c_str());
            return false;
        }
        return true;
    };
    if (mode == "warm" && !evaluate()) {
        return 1;
    }
    double best = 1e300;
    double best_cpu = 1e300;
    for (int round = 0; round < rounds; ++round) {
        if (mode == "cold") {
            std::filesystem::remove_all(cache);
        }
        const double cpu_start = thread_cpu_milliseconds();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = mode == "baseline" ? baseline_round(text) : evaluate();
        if (!ok) {
            return 1;
        }
        best = std::min(best, seconds_since(start));
        best_cpu = std::min(best_cpu, (thread_cpu_milliseconds() - cpu_start) / 1e3);
    }
    // In MB of 10^6 bytes, as the request's size and the budget are.
    const double peak_mb = static_cast<double>(peak_rss_kib()) * 1024.0 / 1e6;
    std::printf(
        "%-8s request %.1f MB, SQL %.1f MB, %.0f models: %.3f s, %.1f MB/s of SQL, "
        "%.0f models/s, cpu %.3f s, peak RSS %.1f MB",
        std::string(mode).c_str(), request_bytes / 1e6, sql_bytes / 1e6, models, best,
        sql_bytes / 1e6 / best, models / best, best_cpu, peak_mb);
    if (mode != "baseline") {
        auto response = vesk::engine::evaluate_json(text);
        const double count = response ? fault_count(*response) : -1;
        std::printf(", %.0f faults (%.1f per model)", count, models > 0 ? count / models : 0.0);
    }
    std::printf("\n");
    return 0;
}
