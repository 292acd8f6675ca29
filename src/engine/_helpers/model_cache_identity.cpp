/*
 * Wraps one model in a one-input analysis batch, lets the lifecycle library plan it, and returns
 * the plan's fingerprint as the model's cache identity; a library error comes back in the engine's
 * wording.
 */
#include <functional>
#include <string>

#include "engine/_helpers/evaluation.hpp"
#include "rules/main.hpp"
#include "tolvi_policy/lifecycle/main/evaluate_batch.hpp"

namespace vesk::engine::_helpers::evaluation {

std::expected<std::string, std::string> model_cache_identity(
    const models::Model& model, std::string_view ruleset_fingerprint,
    const std::optional<std::string>& project_fingerprint) {
    namespace lifecycle = tolvi_policy::lifecycle;
    lifecycle::AnalysisBatchRequest<models::Model> batch;
    batch.schema_version = 1;
    // With no project fingerprint, the last field is the text "model-local".
    batch.identity = lifecycle::RuntimeIdentity{
        "vantorel-vesk", "vantorel-vesk-model-v1",
        std::string(rules::builtin_implementation_fingerprint), std::string(ruleset_fingerprint),
        project_fingerprint.value_or("model-local")};
    // std::cref keeps only a reference, so the model must outlive the evaluate_batch call below.
    batch.inputs.push_back(lifecycle::AnalysisInput<models::Model>{
        model.relative_path, "compiled-model-v1", std::cref(model)});
    auto plan = lifecycle::evaluate_batch(batch, {});
    if (!plan) {
        return std::unexpected(lifecycle_error(plan.error()));
    }
    return std::move(plan->fingerprint);
}

}  // namespace vesk::engine::_helpers::evaluation
