#include "models/evaluate_response.hpp"

#include "json/main.hpp"

namespace vesk::models {

std::string write_evaluate_response(const EvaluateResponse& response) {
    // Most responses are small; the buffer grows as faults are appended and is returned as is.
    std::string out;
    out.reserve(128);
    json::append_compact(out, response);
    return out;
}

}  // namespace vesk::models
