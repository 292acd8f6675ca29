/*
 * True only when the model's config holds `key` and its value is a string equal to `value` byte
 * for byte; a missing key gives false.
 */
#include "rules/_helpers/evaluation/model_settings.hpp"

namespace vesk::rules::_helpers::evaluation {

bool setting_is_text(const models::Model& model, const std::string& key, std::string_view value) {
    const auto found = model.config.find(key);
    if (found == model.config.end()) {
        return false;
    }
    const std::string* text = found->second.as_string();
    return text != nullptr && *text == value;
}

}  // namespace vesk::rules::_helpers::evaluation
