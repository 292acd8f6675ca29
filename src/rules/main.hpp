// What the rules offer the engine and the bindings: the rule list of one call and the selection a
// configuration makes from it, the rule-set fingerprint, the threshold overrides, the project-wide
// rules, one model's evaluation, and the project-level checks that run with the first model.
//
//   auto rules = with_custom(request.custom_rules);              // owned, in code order
//   auto selection = select(*rules, config.select, config.ignore);
//   auto ruleset = fingerprint(*selection, request.config);      // 64 hex digits
//   SelectedRuleMap selected = selected_rule_map(*selection);
//   auto project_faults = evaluate_project(selected, request);   // before any model
//   auto faults = evaluate_model(model, config, selected, request, *overrides, index == 0);
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/custom_rule.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "models/model.hpp"
#include "models/rule_metadata.hpp"
#include "rules/models.hpp"

namespace vesk::rules {

// ---------------------------------------------------------------------------------------------
// The rule list and its selection
// ---------------------------------------------------------------------------------------------

// The version text of the built-in rules' implementation; it also names the runtime of every
// model's cache identity, so bumping it invalidates cached results.
inline constexpr std::string_view builtin_implementation_fingerprint = "0.78.0";

// The only request version that rule selection (and evaluation) accepts.
inline constexpr std::uint32_t supported_request_version = 1;

// Built-in and custom rule-code namespaces.
inline constexpr std::string_view builtin_namespace = "VTRV";
inline constexpr std::string_view custom_namespace = "XVTRV";

// The 44 built-in rules, built afresh, in ascending byte order of their codes.
[[nodiscard]] std::vector<models::RuleMetadata> catalogue();

// The answer of `catalogue_json`: response version 1 and the built-in rules, as compact JSON.
[[nodiscard]] std::expected<std::string, std::string> catalogue_json();

// The built-in rules followed by the project's custom rules, sorted by code. Fails on a custom
// code outside the custom namespace and on two custom rules sharing a code.
[[nodiscard]] std::expected<std::vector<models::RuleMetadata>, std::string> with_custom(
    std::span<const models::CustomRule> custom_rules);

// The rules that `select_entries` pick from `rules` once `ignore_entries` are taken out. When
// the select entries pick any custom rule, the custom-rule coverage rule is picked as well.
[[nodiscard]] std::expected<Selection, std::string> select(
    const std::vector<models::RuleMetadata>& rules, std::span<const std::string> select_entries,
    std::span<const std::string> ignore_entries);

// The codes that a rule-selection request selects, as a compact JSON array of strings.
[[nodiscard]] std::expected<std::string, std::string> selected_codes_json(
    std::string_view request_json);

// The selected rules by code: one entry per selected rule.
[[nodiscard]] SelectedRuleMap selected_rule_map(const Selection& selection);

// The rule-set fingerprint: SHA-256, in lower-case hex, of "[" + the selected rules as a compact
// JSON array + "," + the configuration as compact JSON + "]", keys in declared order. Any change
// of a selected rule's texts or flags, of the set of selected rules or of any configuration
// value changes it, so it keys every cached result.
[[nodiscard]] std::expected<std::string, std::string> fingerprint(
    std::span<const models::RuleMetadata* const> selection, const models::VeskConfig& config);

// ---------------------------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------------------------

// Compiles each threshold override's paths, in order, with the default glob options into one set
// and copies its thresholds, once per request. The first pattern that does not compile ends the
// call with the glob matcher's own message. An override without paths matches no model.
[[nodiscard]] std::expected<std::vector<ResolvedThresholdOverride>, std::string>
resolve_threshold_overrides(std::span<const models::ThresholdOverride> overrides);

// The project-wide rules, run once per request before any model: the domain layout faults, the
// declaration container faults, then the SQL unit-test and scenario faults. A message of the
// SQL-test rules is passed on unchanged and the other faults are then dropped.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_project(
    const SelectedRuleMap& selected, const models::EvaluateRequest& request);

// One model's faults, in the order they were found: its SQL is parsed once and every per-model
// check runs in its fixed order. Fails only when the SQL is not exactly one query ("could not
// parse {path} for vesk: ...") or when a star allowance of the configuration is not a valid glob
// (the glob's own message); the faults found before a failure are dropped. `first_model` turns
// on the project-level checks below.
[[nodiscard]] std::expected<std::vector<models::Fault>, std::string> evaluate_model(
    const models::Model& model, const models::VeskConfig& config, const SelectedRuleMap& selected,
    const models::EvaluateRequest& request,
    std::span<const ResolvedThresholdOverride> threshold_overrides, bool first_model);

// The codes that only `first_model_checks` produces, in the order it runs them.
inline constexpr std::array<std::string_view, 3> first_model_codes{"VTRVH101", "VTRVH201",
                                                                   "VTRVX201"};

// The project-level checks that run once per request, inside the evaluation of the first model:
// VTRVH101 (duplicate enum domains), VTRVH201 (the folder of public declarations) and VTRVX201
// (the test cases of selected custom rules), in this order, each only when selected. They read
// only the request, its configuration and the selection, never a model, so the engine runs them
// on their own when the first model's faults come from the cache, and drops their codes from
// cached faults of a model that is no longer first.
void first_model_checks(const models::EvaluateRequest& request, const models::VeskConfig& config,
                        const SelectedRuleMap& selected, FaultCollector& collector);

}  // namespace vesk::rules
