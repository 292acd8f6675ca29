/*
 * Checks an index's schema version against the single constant the engine accepts, and reads a
 * whole index document through its JSON record, whose schema_version field calls that check.
 */
#include "models/scope/index.hpp"

#include "json/main.hpp"
#include "text/fill.hpp"

namespace vesk::models {

std::expected<void, std::string> check_scope_index_schema_version(const std::uint32_t& version) {
    if (version == scope_index_schema_version) {
        return {};
    }
    // For version 3 the message reads "unsupported scope metadata schema version 3; expected 2".
    return std::unexpected(text::fill("unsupported scope metadata schema version {}; expected {}",
                                      version, scope_index_schema_version));
}

std::expected<ScopeIndexFacts, std::string> read_scope_index(std::string_view text) {
    return json::read<ScopeIndexFacts>(text);
}

}  // namespace vesk::models
