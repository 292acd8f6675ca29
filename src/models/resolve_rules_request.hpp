// The argument of `selected_codes_json` (`ResolveRulesRequest`): a configuration and the
// project's custom rules, all three keys required. Read only.
//
//   auto request = json::read<ResolveRulesRequest>(text);
#pragma once

#include <cstdint>
#include <vector>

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
