// Throughput of the query facts on real analytics SQL, single-threaded, beside the parser's
// own cost: the shared SQL corpus (TPC-H and TPC-DS queries) replicated to at least 20 MB, each
// query parsed on its own as a model's SQL is. Reports MB/s for parsing plus rendering every
// statement and for parsing plus drawing every fact a model evaluation reads (select facts,
// the model classification, the star positions of every collected SELECT), and their ratio.
// Then times the dependency-call scan of 16 MiB of "__ref " ending in one "__source(", and the
// facts of one WHERE holding a 100,000-term a = b = c ... chain, with peak memory.
//
//   query_facts_bench [--corpus DIR] [--megabytes N]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"

namespace {

namespace fs = std::filesystem;
namespace evaluation = vesk::rules::_helpers::evaluation;
using vesk::bench::best_of;
using vesk::bench::parse_and_render;
using vesk::bench::peak_rss_kib;
using vesk::bench::SqlCorpus;

// Every fact a model evaluation reads of one query; returns a count so nothing is optimised
// away.
std::size_t all_facts(const vesk::sql::Query& query, std::string_view text) {
    std::size_t count = 0;
    for (const evaluation::SelectFacts& facts : evaluation::select_facts(query)) {
        count += facts.join_facts.size() + facts.comparisons.size();
    }
    const evaluation::ModelClassification model = evaluation::classify_model(query, text);
    count += model.calls.size() + model.ctes.size();
    for (const vesk::sql::Query* collected : evaluation::all_queries(query)) {
        if (const vesk::sql::Select* select = evaluation::root_select(*collected)) {
            count += evaluation::stars_in_select(*select).size();
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path corpus = fs::path(VESK_SHARED_DIR) / "corpora" / "sql";
    double megabytes = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--corpus" && i + 1 < argc) {
            corpus = argv[++i];
        } else if (arg == "--megabytes" && i + 1 < argc) {
            megabytes = std::stod(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--corpus DIR] [--megabytes N]\n", argv[0]);
            return 2;
        }
    }
    SqlCorpus sql_corpus;
    if (!sql_corpus.load(corpus, megabytes)) {
        return 1;
    }
    const std::vector<std::string_view>& queries = sql_corpus.queries;
    const double total_mb = sql_corpus.total_mb;

    volatile std::size_t sink = 0;
    auto parse_render = [&] { sink = sink + parse_and_render(queries); };
    auto parse_facts = [&] {
        std::size_t facts = 0;
        for (std::string_view query : queries) {
            auto parsed = vesk::sql::parse_sql(query);
            for (const vesk::sql::Node* statement : parsed->statements()) {
                if (const auto* one = vesk::sql::node_cast<vesk::sql::Query>(statement)) {
                    facts += all_facts(*one, query);
                }
            }
        }
        sink = sink + facts;
    };
    // The two runs alternate, so a busy machine slows both alike.
    double render_best = 1e300;
    double facts_best = 1e300;
    for (int round = 0; round < 7; ++round) {
        render_best = std::min(render_best, best_of(1, parse_render));
        facts_best = std::min(facts_best, best_of(1, parse_facts));
    }
    std::printf("parse + render: %8.1f MB/s\n", total_mb / render_best);
    std::printf("parse + facts:  %8.1f MB/s (%.2f of parse + render; at least 0.75 wanted)\n",
                total_mb / facts_best, render_best / facts_best);

    // Names that are no calls, then one call whose ")" is missing.
    std::string hostile;
    const std::size_t hostile_size = std::size_t{16} << 20;
    hostile.reserve(hostile_size + 16);
    while (hostile.size() < hostile_size) {
        hostile += "__ref ";
    }
    hostile += "__source(";
    std::size_t calls = 0;
    const double scan = best_of(3, [&] { calls = evaluation::dependency_calls(hostile).size(); });
    std::printf(
        "dependency calls of 16 MiB of \"__ref \" and one \"__source(\": %.3f s (%zu call; "
        "under 1 s wanted)\n",
        scan, calls);

    // One WHERE of a long comparison chain: every fact shares its walk's values.
    std::string chain = "SELECT * FROM t WHERE c0";
    const int terms = 100000;
    for (int i = 1; i < terms; ++i) {
        chain += " = c" + std::to_string(i);
    }
    auto parsed = vesk::sql::parse_sql(chain);
    const auto* chain_query = vesk::sql::node_cast<vesk::sql::Query>(parsed->statements()[0]);
    std::size_t chain_facts = 0;
    const double chain_time = best_of(
        3, [&] { chain_facts = evaluation::select_facts(*chain_query)[0].comparisons.size(); });
    std::printf("facts of a %d-term a = b = c ... chain: %.3f s for %zu comparison facts\n", terms,
                chain_time, chain_facts);

    std::printf("peak memory:    %8.1f MB resident (the replicated corpus is %.1f MB of it)\n",
                static_cast<double>(peak_rss_kib()) / 1024.0, total_mb);
    return 0;
}
