// A model's settings as the checks read them: a setting counts only when it holds exactly the
// expected JSON text, so true, "VIEW" or an object never stand in for "view".
//
//   bool is_view = setting_is_text(model, "materialized", "view");
#pragma once

#include <string>
#include <string_view>

#include "models/model.hpp"

namespace vesk::rules::_helpers::evaluation {

[[nodiscard]] bool setting_is_text(const models::Model& model, const std::string& key,
                                   std::string_view value);

}  // namespace vesk::rules::_helpers::evaluation
