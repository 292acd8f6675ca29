// Throughput of the SQL layer on real analytics SQL, single-threaded: the shared SQL corpus
// (TPC-H and TPC-DS queries) replicated to at least 20 MB, each query parsed on its own as a
// model's SQL is. Reports MB/s for a plain byte scan of the same bytes (the ceiling), the
// tokenizer alone, parsing, and parsing plus rendering every statement, then the peak resident
// memory. With --baseline, also runs bench/sql_parse_baseline.py on the same corpus and prints
// how many times faster the full parse is than that Python parser.
//
//   sql_parse_bench [--corpus DIR] [--megabytes N] [--baseline]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sql/main.hpp"
#include "sql/tokenizer.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> load_corpus(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sql") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        texts.push_back(out.str());
    }
    return texts;
}

// Seconds of the fastest of `rounds` runs.
double best_of(int rounds, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double run_baseline(const fs::path& corpus) {
    const fs::path script = fs::path(VESK_SOURCE_DIR) / "bench" / "sql_parse_baseline.py";
    const std::string command = "python3 '" + script.string() + "' '" + corpus.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0;
    }
    char line[256];
    double mb_per_second = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::fputs(line, stdout);
        std::sscanf(line, "baseline MB/s %lf", &mb_per_second);
    }
    return pclose(pipe) == 0 ? mb_per_second : 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path corpus = fs::path(VESK_SHARED_DIR) / "corpora" / "sql";
    double megabytes = 20;
    bool baseline = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc) {
            corpus = argv[++i];
        } else if (arg == "--megabytes" && i + 1 < argc) {
            megabytes = std::stod(argv[++i]);
        } else if (arg == "--baseline") {
            baseline = true;
        } else {
            std::fprintf(stderr, "usage: %s [--corpus DIR] [--megabytes N] [--baseline]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!fs::is_directory(corpus)) {
        std::fprintf(stderr, "no SQL corpus at %s\n", corpus.string().c_str());
        return 1;
    }
    const std::vector<std::string> base = load_corpus(corpus);
    std::size_t base_bytes = 0;
    for (const std::string& text : base) {
        base_bytes += text.size();
    }
    if (base.empty() || base_bytes == 0) {
        std::fprintf(stderr, "the SQL corpus at %s is empty\n", corpus.string().c_str());
        return 1;
    }

    // Real copies, so every pass streams the full size through memory.
    const auto target = static_cast<std::size_t>(megabytes * 1e6);
    std::string buffer;
    buffer.reserve(target + base_bytes);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    while (buffer.size() < target) {
        for (const std::string& text : base) {
            spans.emplace_back(buffer.size(), text.size());
            buffer += text;
        }
    }
    std::vector<std::string_view> queries;
    for (const auto& [offset, length] : spans) {
        queries.emplace_back(buffer.data() + offset, length);
    }
    const double total_mb = static_cast<double>(buffer.size()) / 1e6;
    std::printf("corpus: %zu files, %.2f MB; replicated to %zu queries, %.2f MB\n", base.size(),
                static_cast<double>(base_bytes) / 1e6, queries.size(), total_mb);

    // Make sure everything parses before timing it.
    for (const std::string& text : base) {
        if (!vesk::sql::parse_sql(text)) {
            std::fprintf(stderr, "a corpus query does not parse\n");
            return 1;
        }
    }

    volatile std::size_t sink = 0;
    const int rounds = 5;
    const double scan = best_of(rounds, [&] {
        std::size_t lines = 0;
        for (std::string_view query : queries) {
            for (const char c : query) {
                lines += c == '\n' ? 1 : 0;
            }
        }
        sink = sink + lines;
    });
    const double tokenize = best_of(rounds, [&] {
        std::size_t tokens = 0;
        for (std::string_view query : queries) {
            tokens += vesk::sql::tokenize(query)->size();
        }
        sink = sink + tokens;
    });
    const double parse = best_of(rounds, [&] {
        std::size_t statements = 0;
        for (std::string_view query : queries) {
            statements += vesk::sql::parse_sql(query)->statements().size();
        }
        sink = sink + statements;
    });
    const double parse_render = best_of(rounds, [&] {
        std::size_t rendered = 0;
        for (std::string_view query : queries) {
            auto parsed = vesk::sql::parse_sql(query);
            for (const vesk::sql::Node* statement : parsed->statements()) {
                rendered += vesk::sql::render(*statement).size();
            }
        }
        sink = sink + rendered;
    });

    std::printf("byte scan:      %8.1f MB/s\n", total_mb / scan);
    std::printf("tokenizer:      %8.1f MB/s\n", total_mb / tokenize);
    std::printf("parse:          %8.1f MB/s\n", total_mb / parse);
    std::printf("parse + render: %8.1f MB/s\n", total_mb / parse_render);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory:    %8.1f MB resident (the replicated corpus is %.1f MB of it)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0, total_mb);

    if (baseline) {
        const double python = run_baseline(corpus);
        if (python > 0) {
            std::printf("full parse is %.0f times the baseline's throughput\n",
                        total_mb / parse / python);
        } else {
            std::printf("baseline: not available\n");
        }
    }
    return 0;
}
