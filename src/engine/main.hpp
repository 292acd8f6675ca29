// The request engine's entry point: one evaluation request text in, the response text out. The
// road it runs (selection, custom rules, project fingerprint, per-model cache, model and project
// rules, exceptions and ignores) lives in engine/_helpers.
//
//   auto response = engine::evaluate_json(request_text);
//   if (!response) return raise(response.error());  // one message, never a crash
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vesk::engine {

// The response as compact JSON, or the message of the first step that failed: "invalid vesk
// request: ..." when the text is not a valid request, else that step's own message.
[[nodiscard]] std::expected<std::string, std::string> evaluate_json(std::string_view request_json);

}  // namespace vesk::engine
