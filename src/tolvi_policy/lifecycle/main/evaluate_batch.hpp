// Checks an analysis batch and returns its plan, whose fingerprint identifies the batch: equal
// identities, inputs and capability sets give equal fingerprints whatever the order of the
// capability lists and of the keys inside the facts.
//
//   auto plan = evaluate_batch(batch, {});  // the cache keeps only plan->fingerprint
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/main.hpp"
#include "tolvi_policy/lifecycle/_helpers/batch.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"
#include "tolvi_policy/lifecycle/batch_models.hpp"
#include "tolvi_policy/lifecycle/errors.hpp"

namespace tolvi_policy::lifecycle {

// The fingerprint of a batch given its supported capabilities already sorted without repeats.
template <class Facts>
[[nodiscard]] std::string batch_fingerprint(const AnalysisBatchRequest<Facts>& request,
                                            std::span<const std::string> sorted_supported) {
    return _helpers::fingerprint(_helpers::HashedBatch<Facts>{
        .schema_version = request.schema_version,
        .required_capabilities = _helpers::sorted_unique(request.required_capabilities),
        .identity = request.identity,
        .inputs = request.inputs,
        .supported_capabilities = sorted_supported,
    });
}

// Fails with the first of: `UnsupportedBatchSchema`, `InvalidInput` for a blank identity text or
// capability, `InvalidRepositoryPath`, `InvalidInput` for a repeated input path, and
// `MissingCapabilities`. Nothing is hashed before every check has passed.
template <class Facts>
[[nodiscard]] std::expected<AnalysisBatchPlan, LifecycleError> evaluate_batch(
    const AnalysisBatchRequest<Facts>& request,
    std::span<const std::string> supported_capabilities) {
    std::vector<std::string_view> paths;
    paths.reserve(request.inputs.size());
    for (const AnalysisInput<Facts>& input : request.inputs) {
        paths.push_back(input.path);
    }
    auto supported = _helpers::check_batch(request.schema_version, request.required_capabilities,
                                           request.identity, paths, supported_capabilities);
    if (!supported) {
        return std::unexpected(std::move(supported.error()));
    }
    AnalysisBatchPlan plan;
    plan.fingerprint = batch_fingerprint(request, *supported);
    plan.supported_capabilities = std::move(*supported);
    return plan;
}

}  // namespace tolvi_policy::lifecycle
