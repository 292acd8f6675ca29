// The answer of `catalogue_json`: the response version and the built-in rules in code order.
// Written only, as compact JSON.
//
//   std::string text = json::write_compact(CatalogueResponse{.version = 1, .rules = catalogue()});
#pragma once

#include <cstdint>
#include <vector>

#include "models/rule_metadata.hpp"

namespace vesk::models {

struct CatalogueResponse {
    std::uint32_t version = 0;
    std::vector<RuleMetadata> rules;

    bool operator==(const CatalogueResponse&) const = default;
};

}  // namespace vesk::models
