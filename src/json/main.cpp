/*
 * Reads a whole document into a generic Value through the templated read.
 */
#include "json/main.hpp"

namespace vesk::json {

std::expected<Value, std::string> read_value(std::string_view text) {
    return read<Value>(text);
}

}  // namespace vesk::json
