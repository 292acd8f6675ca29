#include "models/evaluate_response.hpp"

#include <cstddef>

#include "json/main.hpp"

namespace vesk::models {

namespace {

// Room for the whole text: each fault's texts, its keys and numbers, and a thirty-second more
// for escapes (generated projects need about 4% less), so that a large response is not grown
// (and copied) by doubling on the way.
std::size_t expected_size(const EvaluateResponse& response) {
    constexpr std::size_t frame = 160;     // the keys, counters and brackets around the faults
    constexpr std::size_t per_fault = 80;  // a fault's keys, quotes, numbers and comma
    std::size_t size = frame + response.ruleset_fingerprint.size();
    for (const Fault& fault : response.faults) {
        const std::size_t texts =
            fault.code.size() + fault.path.size() + fault.message.size() + fault.remediation.size();
        size += per_fault + texts + texts / 32;
    }
    return size;
}

}  // namespace

std::string write_evaluate_response(const EvaluateResponse& response) {
    std::string out;
    out.reserve(expected_size(response));
    json::append_compact(out, response);
    return out;
}

}  // namespace vesk::models
