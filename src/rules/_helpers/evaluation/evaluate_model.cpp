// The evaluation frame and the one table that orders the per-model checks.
#include <array>
#include <utility>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/context.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "rules/main.hpp"
#include "sql/main.hpp"
#include "text/fill.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using StepResult = std::expected<void, std::string>;
using Step = StepResult (*)(Context&);

// A check that cannot fail, as a step.
template <void (*Check)(Context&)>
StepResult always(Context& context) {
    // A void check reports only through the context's collector, so as a step it always succeeds.
    Check(context);
    return {};
}

// Only the model flagged as first runs the project-level checks, so their faults appear once per
// evaluation rather than once per model.
StepResult first_model_step(Context& context) {
    if (context.first_model) {
        first_model_checks(context.request, context.config, context.selected, context.collector);
    }
    return {};
}

// The order in which a model's checks run, and so the order of its faults.
constexpr std::array<Step, 23> steps{
    always<comment_discipline>,         // 1: VTRVS000
    always<cte_only_body>,              // 2: VTRVS001
    always<single_terminal_select>,     // 3: VTRVS002
    always<dependency_import_ctes>,     // 4: VTRVS101
    select_star_discipline,             // 5: VTRVS201
    always<set_operation_star>,         // 6: VTRVS202
    always<nested_cte>,                 // 7: VTRVS301
    always<recursive_cte>,              // 8: VTRVS302
    always<view_marker>,                // 9: VTRVS401
    always<descriptive_cte_name>,       // 10: VTRVS501
    always<forward_only_references>,    // 11: VTRVL001
    always<declared_table_references>,  // 12: VTRVL101
    always<model_name_grammar>,         // 13: VTRVR001
    always<folder_layer>,               // 14: VTRVR002
    always<source_token_policy>,        // 15: VTRVR201
    always<reference_name_policy>,      // 16: VTRVR301
    always<enforced_contract>,          // 17: VTRVR401
    always<join_checks>,                // 18: VTRVJ001, VTRVJ101, VTRVJ002
    always<column_name_checks>,         // 19: VTRVN001, VTRVN002, VTRVN003
    always<evaluate_literal_rules>,     // 20: VTRVH001, VTRVH002
    always<minimum_audits>,             // 21: VTRVX001
    always<minimum_tests>,              // 22: VTRVX002
    first_model_step,                   // 23: VTRVH101, VTRVH201, VTRVX201
};

// For a model at models/a.sql and the detail "expected a query", the message reads "could not
// parse models/a.sql for vesk: expected a query".
std::string parse_failure(const models::Model& model, std::string_view detail) {
    return text::fill("could not parse {} for vesk: {}", model.relative_path, detail);
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation

namespace vesk::rules {

namespace evaluation = _helpers::evaluation;

std::expected<std::vector<models::Fault>, std::string> evaluate_model(
    const models::Model& model, const models::VeskConfig& config, const SelectedRuleMap& selected,
    const models::EvaluateRequest& request,
    std::span<const ResolvedThresholdOverride> threshold_overrides, bool first_model) {
    // The SQL is parsed once here, and every check reads this one tree through the context.
    auto parsed = sql::parse_sql(model.query_sql);
    if (!parsed) {
        return std::unexpected(evaluation::parse_failure(model, parsed.error().message));
    }
    // Zero statements, or two or more, are rejected before any check runs, because every check
    // reads a single query.
    if (parsed->statements().size() != 1) {
        return std::unexpected(evaluation::parse_failure(model, "expected one statement"));
    }
    // node_cast gives null when the one statement is not a query, which is reported as a parse
    // failure.
    const auto* query = sql::node_cast<sql::Query>(parsed->statements()[0]);
    if (query == nullptr) {
        return std::unexpected(evaluation::parse_failure(model, "expected a query"));
    }

    // The classification is a local that the context refers to, so it must be built before the
    // context and outlive the step loop.
    const evaluation::ModelClassification classification =
        evaluation::classify_model(*query, model.query_sql);
    // Faults from every step accumulate here in the order the steps push them.
    FaultCollector collector;
    evaluation::Context context(model, config, selected, request, threshold_overrides, first_model,
                                *query, classification, collector);
    // Steps run in table order; the first step that fails ends the evaluation, and its error is
    // returned in place of the faults collected so far.
    for (const evaluation::Step step : evaluation::steps) {
        if (auto done = step(context); !done) {
            return std::unexpected(std::move(done.error()));
        }
    }
    // The collector is moved from, so its faults are handed over as the result without being
    // copied.
    return std::move(collector).take();
}

}  // namespace vesk::rules
