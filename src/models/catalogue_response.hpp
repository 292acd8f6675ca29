// The answer of `catalogue_json`: the response version and the built-in rules in code order.
// Written only, as compact JSON.
//
//   std::string text = json::write_compact(CatalogueResponse{.version = 1, .rules = catalogue()});
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"

#include "models/rule_metadata.hpp"

namespace vesk::models {

struct CatalogueResponse {
    std::uint32_t version = 0;
    std::vector<RuleMetadata> rules;

    bool operator==(const CatalogueResponse&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::CatalogueResponse> {
    using T = vesk::models::CatalogueResponse;
    static constexpr std::string_view name = "CatalogueResponse";
    static constexpr auto fields = std::tuple{
        json::field("version", &T::version, json::required),
        json::field("rules", &T::rules, json::required),
    };
};
