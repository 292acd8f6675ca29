#include <string>

#include "digest/sha256.hpp"
#include "json/main.hpp"
#include "rules/main.hpp"

namespace vesk::rules {

std::expected<std::string, std::string> fingerprint(
    std::span<const models::RuleMetadata* const> selection, const models::VeskConfig& config) {
    // Declared key order, not the canonical form: these exact bytes are what is hashed.
    std::string buffer;
    buffer.reserve(128);
    buffer += "[[";
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (i > 0) {
            buffer += ',';
        }
        json::append_compact(buffer, *selection[i]);
    }
    buffer += "],";
    json::append_compact(buffer, config);
    buffer += ']';
    return digest::sha256_hex(buffer);
}

}  // namespace vesk::rules
