// Draws every query and expression fact from any text that parses as one query, and checks
// what must hold for any input: each dependency call starts with a dependency name and occurs
// in the lower-cased text it came from, the model's classification is the same when every CTE
// is rendered as when only those that mention a dependency name are, every position is at
// least line 1, column 1, and each comparison fact's shared slices hold exactly what walking
// that comparison alone finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rules/_helpers/evaluation/expression_walks.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"
#include "text/ascii.hpp"

namespace {

namespace evaluation = vesk::rules::_helpers::evaluation;
namespace sql = vesk::sql;

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void check_position(const evaluation::Position& position, std::string_view what) {
    if (position.line < 1 || position.column < 1) {
        fail("a position before line 1, column 1", what);
    }
}

void check_calls(const std::vector<std::string>& calls, std::string_view source) {
    const std::string lowered = vesk::text::ascii_lowercase(source);
    for (const std::string& call : calls) {
        if (!call.starts_with("__ref") && !call.starts_with("__source")) {
            fail("a call without a dependency name", call);
        }
        if (lowered.find(call) == std::string::npos) {
            fail("a call that is not in its text", call);
        }
    }
}

template <typename Entry>
std::vector<Entry> entries(const evaluation::ValueSlice<Entry>& slice) {
    return {slice.begin(), slice.end()};
}

// The comparison facts of one expression against each comparison walked on its own.
void check_slices(const sql::Node& start) {
    std::vector<evaluation::ComparisonFact> facts;
    evaluation::comparison_facts(start, std::make_shared<const evaluation::SourceContext>(), facts);
    std::vector<const sql::BinaryOperation*> comparisons;
    sql::walk(start, [&](const sql::Node& node) {
        const auto* binary = sql::node_cast<sql::BinaryOperation>(&node);
        if (binary != nullptr && evaluation::is_comparison(binary->op)) {
            comparisons.push_back(binary);
        }
        return sql::WalkControl::Continue;
    });
    if (comparisons.size() != facts.size()) {
        fail("one fact per comparison", sql::render(start));
    }
    for (std::size_t i = 0; i < facts.size(); ++i) {
        const sql::BinaryOperation& comparison = *comparisons[i];
        evaluation::ComparisonValues values;
        evaluation::Values visitor(values);
        sql::walk(comparison, visitor);
        std::set<evaluation::ColumnFact> wrapped;
        bool wraps_string = false;
        for (const sql::Node* operand : {comparison.left, comparison.right}) {
            if (!evaluation::direct_column(*operand)) {
                std::set<evaluation::ColumnFact> found = evaluation::column_facts(*operand);
                wrapped.insert(found.begin(), found.end());
            }
            if (!evaluation::direct_string_literal(*operand) &&
                evaluation::contains_string_literal(*operand)) {
                wraps_string = true;
            }
        }
        const evaluation::ComparisonFact& fact = facts[i];
        if (entries(fact.string_values()) != values.string_values ||
            entries(fact.numeric_values()) != values.numeric_values ||
            fact.identifier_set() !=
                evaluation::TextSet(values.identifiers.begin(), values.identifiers.end()) ||
            fact.wrapped_column_set() != wrapped || fact.wrapped_string != wraps_string ||
            fact.position != evaluation::widen(comparison.position)) {
            fail("a fact that differs from its comparison walked alone", sql::render(comparison));
        }
    }
}

void check_select(const sql::Select& select, const evaluation::TextSet& import_names) {
    for (const evaluation::Position& star : evaluation::stars_in_select(select)) {
        check_position(star, "star");
    }
    (void)evaluation::carries_no_logic(select);
    (void)evaluation::select_source_context(select, import_names);
    for (const sql::FromEntry& entry : select.from) {
        (void)evaluation::dependency_name(*entry.relation);
        (void)evaluation::source_relation_name(*entry.relation, import_names);
        for (const sql::Join& join : entry.joins) {
            (void)evaluation::dependency_name(*join.relation);
            (void)evaluation::source_relation_name(*join.relation, import_names);
        }
    }
    for (const sql::Node* filter : {select.where, select.having, select.qualify}) {
        if (filter != nullptr) {
            check_slices(*filter);
        }
    }
}

// Every one-node fact of every expression node.
void check_nodes(const sql::Node& statement) {
    sql::walk(statement, [](const sql::Node& node) {
        (void)evaluation::direct_column(node);
        (void)evaluation::direct_string_literal(node);
        (void)evaluation::numeric_value(node);
        (void)evaluation::static_value(node);
        (void)evaluation::static_boolean(node);
        return sql::WalkControl::Continue;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_calls(evaluation::dependency_calls(text), text);
    auto parsed = sql::parse_sql(text);
    if (!parsed || parsed->statements().size() != 1) {
        return 0;
    }
    const auto* query = sql::node_cast<sql::Query>(parsed->statements()[0]);
    if (query == nullptr) {
        return 0;
    }
    check_nodes(*query);

    const evaluation::ModelClassification model = evaluation::classify_model(*query, text);
    check_calls(model.calls, text);
    if (model != evaluation::classify_model(*query, text, evaluation::CteRendering::Every)) {
        fail("a classification that changes when every CTE is rendered", text);
    }
    if (query->with != nullptr) {
        for (std::size_t i = 0; i < model.ctes.size(); ++i) {
            const evaluation::CteClassification& cte = model.ctes[i];
            check_position(cte.position, "CTE");
            if (const auto* dependency = std::get_if<evaluation::DependencyCte>(&cte.kind)) {
                check_calls(dependency->calls, sql::render(*query->with->ctes[i].query));
            }
            (void)evaluation::select_reading_only(*query, cte.name);
        }
    }
    const evaluation::TextSet import_names =
        query->with != nullptr ? evaluation::source_import_names(query->with->ctes)
                               : evaluation::TextSet{};
    for (const sql::Query* collected : evaluation::all_queries(*query)) {
        (void)evaluation::dependency_import(*collected);
        if (const sql::Select* select = evaluation::root_select(*collected)) {
            check_select(*select, import_names);
        }
    }

    evaluation::EntryQuestion<std::string> named_number(
        [](const std::string& number) { return number != "0" && number != "1"; });
    for (const evaluation::SelectFacts& facts : evaluation::select_facts(*query)) {
        check_position(*facts.position, "SELECT");
        for (const evaluation::ComparisonFact& comparison : facts.comparisons) {
            check_position(*comparison.position, "comparison");
            const std::string* expected = nullptr;
            for (const std::string& number : comparison.numeric_values()) {
                if (number != "0" && number != "1") {
                    expected = &number;
                    break;
                }
            }
            if (named_number.first(comparison.numeric_values()) != expected) {
                fail("a question's answer is not the first passing entry", "");
            }
        }
    }
    return 0;
}
