// The answer of an evaluation (`EvaluateResponse`): the response version, the surviving faults
// and the model counts, and the rule-set fingerprint. Written only, as compact JSON.
//   std::string text = write_evaluate_response(response);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "models/fault.hpp"

namespace vesk::models {

struct EvaluateResponse {
    std::uint32_t version = 1;
    std::vector<Fault> faults;
    // The number of models in the request; 0 when no rule is selected.
    std::uint64_t evaluated_models = 0;
    std::uint64_t cache_hits = 0;
    // Every model run through the rules, also with the cache off.
    std::uint64_t cache_misses = 0;
    std::string ruleset_fingerprint;

    bool operator==(const EvaluateResponse&) const = default;
};

// The response text that `evaluate_json` returns.
[[nodiscard]] std::string write_evaluate_response(const EvaluateResponse& response);

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::EvaluateResponse> {
    using R = vesk::models::EvaluateResponse;
    static constexpr std::string_view name = "EvaluateResponse";
    static constexpr auto fields = std::tuple{
        field("version", &R::version, required),
        field("faults", &R::faults, required),
        field("evaluated_models", &R::evaluated_models, required),
        field("cache_hits", &R::cache_hits, required),
        field("cache_misses", &R::cache_misses, required),
        field("ruleset_fingerprint", &R::ruleset_fingerprint, required),
    };
};
