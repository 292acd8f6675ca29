#include "engine/main.hpp"

#include <utility>

#include "engine/_helpers/evaluation.hpp"
#include "models/evaluate_request.hpp"
#include "text/fill.hpp"

namespace vesk::engine {

std::expected<std::string, std::string> evaluate_json(std::string_view request_json) {
    _helpers::evaluation::make_room_for_request(request_json.size());
    auto request = models::read_evaluate_request(request_json);
    if (!request) {
        return std::unexpected(text::fill("invalid vesk request: {}", request.error()));
    }
    return _helpers::evaluation::evaluate_request(std::move(*request), request_json.size());
}

}  // namespace vesk::engine
