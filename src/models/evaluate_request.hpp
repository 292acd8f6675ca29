// The one argument of an evaluation (`EvaluateRequest`): the configuration, the models, the
// public declarations, the SQL test and scenario facts, the scope metadata index, the custom
// rules with the custom host that runs them, and an optional project fingerprint. Every key may
// be left out: a default-constructed request is the request default (version 1, the current
// directory, the default configuration and scope index, no facts, no custom host).
//   auto request = read_evaluate_request(text);  // the caller prefixes any failure
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "models/configuration/config.hpp"
#include "models/custom_host_spec.hpp"
#include "models/custom_rule.hpp"
#include "models/declaration.hpp"
#include "models/model.hpp"
#include "models/scope/index.hpp"
#include "models/sql_test_facts.hpp"

namespace vesk::models {

struct EvaluateRequest {
    std::uint32_t version = 1;
    std::string project_dir = ".";
    VeskConfig config;
    std::vector<Model> models;
    std::vector<SqlTestFact> sql_tests;
    std::vector<SqlScenarioFact> sql_scenarios;
    std::vector<Declaration> public_enums;
    std::vector<Declaration> public_constants;
    ScopeIndexFacts scope_index;
    std::vector<CustomRule> custom_rules;
    std::optional<CustomHostSpec> custom_host;
    // Given (the empty text included), it stands in for the digest of the project's files.
    std::optional<std::string> project_fingerprint;

    bool operator==(const EvaluateRequest&) const = default;
};

// Reads one whole request text in a single pass; the message of a fault ends with its position.
[[nodiscard]] std::expected<EvaluateRequest, std::string> read_evaluate_request(
    std::string_view text);

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::EvaluateRequest> {
    using R = vesk::models::EvaluateRequest;
    static constexpr std::string_view name = "EvaluateRequest";
    static constexpr auto fields = std::tuple{
        field("version", &R::version, defaulted),
        field("project_dir", &R::project_dir, defaulted),
        field("config", &R::config, defaulted),
        field("models", &R::models, defaulted),
        field("sql_tests", &R::sql_tests, defaulted),
        field("sql_scenarios", &R::sql_scenarios, defaulted),
        field("public_enums", &R::public_enums, defaulted),
        field("public_constants", &R::public_constants, defaulted),
        field("scope_index", &R::scope_index, defaulted),
        field("custom_rules", &R::custom_rules, defaulted),
        field("custom_host", &R::custom_host, optional_defaulted),
        field("project_fingerprint", &R::project_fingerprint, optional_defaulted),
    };
};
