#include "models/evaluate_request.hpp"

#include "json/main.hpp"

namespace vesk::models {

std::expected<EvaluateRequest, std::string> read_evaluate_request(std::string_view text) {
    return json::read<EvaluateRequest>(text);
}

}  // namespace vesk::models
