// What every check of one model evaluation reads and writes: the inputs, the parsed query, the
// facts that several checks share, and the collector. Facts that only some checks need are
// computed on first use and kept for the rest of the evaluation.
//
//   const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS301");
//   for (const sql::Query* query : context.all_queries()) { ... }
//   context.collector.push(fault(*rule, context.model, std::nullopt));
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/model.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "rules/models.hpp"
#include "sql/ast.hpp"

namespace vesk::rules::_helpers::evaluation {

class Context {
  public:
    Context(const models::Model& model_in, const models::VeskConfig& config_in,
            const SelectedRuleMap& selected_in, const models::EvaluateRequest& request_in,
            std::span<const ResolvedThresholdOverride> threshold_overrides_in, bool first_model_in,
            const sql::Query& query_in, const ModelClassification& classification_in,
            FaultCollector& collector_in)
        : model(model_in),
          config(config_in),
          selected(selected_in),
          request(request_in),
          threshold_overrides(threshold_overrides_in),
          first_model(first_model_in),
          query(query_in),
          classification(classification_in),
          collector(collector_in) {}

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The inputs of the evaluation, unchanged.
    const models::Model& model;
    const models::VeskConfig& config;
    const SelectedRuleMap& selected;
    const models::EvaluateRequest& request;
    std::span<const ResolvedThresholdOverride> threshold_overrides;
    const bool first_model;

    // The model's one query statement, and its dependency calls and CTE classification.
    const sql::Query& query;
    const ModelClassification& classification;

    FaultCollector& collector;

    // The collected queries of the model query, in collection order.
    [[nodiscard]] const std::vector<const sql::Query*>& all_queries();
    // One SelectFacts per collected query with a root SELECT, in collection order.
    [[nodiscard]] const std::vector<SelectFacts>& select_facts();
    // Whether the model only passes one dependency through (`is_passthrough`).
    [[nodiscard]] bool passthrough();

  private:
    std::optional<std::vector<const sql::Query*>> all_queries_;
    std::optional<std::vector<SelectFacts>> select_facts_;
    std::optional<bool> passthrough_;
};

}  // namespace vesk::rules::_helpers::evaluation
