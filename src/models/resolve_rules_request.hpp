// The argument of `selected_codes_json` (`ResolveRulesRequest`): a configuration and the
// project's custom rules, all three keys required. Read only.
//
//   auto request = json::read<ResolveRulesRequest>(text);
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"

#include "models/configuration/config.hpp"
#include "models/custom_rule.hpp"

namespace vesk::models {

struct ResolveRulesRequest {
    std::uint32_t version = 0;
    VeskConfig config;
    std::vector<CustomRule> custom_rules;

    bool operator==(const ResolveRulesRequest&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::ResolveRulesRequest> {
    using T = vesk::models::ResolveRulesRequest;
    static constexpr std::string_view name = "ResolveRulesRequest";
    static constexpr auto fields = std::tuple{
        json::field("version", &T::version, json::required),
        json::field("config", &T::config, json::required),
        json::field("custom_rules", &T::custom_rules, json::required),
    };
};
