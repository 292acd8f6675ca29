// The decision-literal checks on models with very many literals: a CASE of 20,000 arms that
// each compare an enum column with its own quoted code (about 0.84 MB of SQL), and a chain of
// 100,000 comparisons whose facts nest inside each other. Each is timed through the whole model
// evaluation with both literal rules selected, beside the parse alone and the parse with the
// comparison facts, so the last difference is the checks' own.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target literal_rules_bench &&
//   ./build/bench/bench/literal_rules_bench
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "models/evaluate_request.hpp"
#include "models/model.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"
#include "sql/main.hpp"

namespace {

using vesk::bench::best_of;
using vesk::rules::SelectedRuleMap;

std::string code(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "C%05d", i);
    return text;
}

std::string case_model(int arms) {
    std::string sql =
        "WITH orders AS (SELECT * FROM __ref(\"orders\")),\n"
        "labelled AS (\n"
        "  SELECT\n"
        "    code,\n"
        "    CASE\n";
    for (int i = 0; i < arms; ++i) {
        sql += "      WHEN code = '" + code(i) + "' THEN 'L" + code(i).substr(1) + "'\n";
    }
    sql +=
        "    END AS label\n"
        "  FROM orders\n"
        ")\n"
        "SELECT * FROM labelled\n";
    return sql;
}

std::string chain_model(int terms) {
    std::string sql = "WITH t AS (SELECT * FROM __ref(\"t\"))\nSELECT a FROM t WHERE code";
    for (int i = 0; i < terms; ++i) {
        sql += " = '" + code(i % 100'000) + "'";
    }
    return sql + "\n";
}

SelectedRuleMap select(const std::vector<vesk::models::RuleMetadata>& rules,
                       std::vector<std::string> codes) {
    SelectedRuleMap selected;
    for (const auto& rule : rules) {
        if (std::ranges::find(codes, rule.code) != codes.end()) {
            selected.emplace(rule.code, &rule);
        }
    }
    return selected;
}

void report(const char* name, const std::string& sql,
            const std::vector<vesk::models::RuleMetadata>& rules) {
    namespace evaluation = vesk::rules::_helpers::evaluation;
    vesk::models::Model model;
    model.name = "labelled";
    model.relative_path = "models/mart/labelled.sql";
    model.query_sql = sql;
    model.authored_sql = sql;
    model.enum_columns = {"code"};
    const vesk::models::EvaluateRequest request;
    const SelectedRuleMap literal = select(rules, {"VTRVH001", "VTRVH002"});

    const double parsed = best_of(3, [&] { static_cast<void>(vesk::sql::parse_sql(sql)); });
    std::size_t comparisons = 0;
    const double facts = best_of(3, [&] {
        const auto tree = vesk::sql::parse_sql(sql);
        const auto* query = vesk::sql::node_cast<vesk::sql::Query>(tree->statements()[0]);
        comparisons = 0;
        for (const evaluation::SelectFacts& select : evaluation::select_facts(*query)) {
            comparisons += select.comparisons.size();
        }
    });
    std::size_t faults = 0;
    const double checked = best_of(3, [&] {
        auto result =
            vesk::rules::evaluate_model(model, request.config, literal, request, {}, false);
        faults = result ? result->size() : 0;
    });
    std::printf(
        "%-20s %5.2f MB  %6zu comparisons  parse %6.3f s  parse+facts %6.3f s  "
        "evaluate_model %6.3f s  %zu faults\n",
        name, static_cast<double>(sql.size()) / 1e6, comparisons, parsed, facts, checked, faults);
}

}  // namespace

int main() {
    const std::vector<vesk::models::RuleMetadata> rules = vesk::rules::catalogue();
    report("20,000 CASE arms", case_model(20'000), rules);
    report("100,000-term chain", chain_model(100'000), rules);
    return 0;
}
