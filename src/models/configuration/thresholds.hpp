// The named limits of the rules: the ten names a configuration may set under `thresholds`, each
// with the built-in value a rule uses when the configuration leaves the name out. Validation
// accepts exactly these names and the rules read their defaults from here.
//
//   std::uint32_t floor = threshold_default(ThresholdName::min_tests_per_model);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::models {

enum class ThresholdName {
    min_tests_per_model,
    min_audits_per_model,
    min_custom_rule_test_cases,
    max_subdomain_depth,
    min_shared_owner_prefix_directories,
    max_role_container_depth,
    min_shared_container_prefix_files,
    max_macro_container_files,
    max_enum_container_files,
    max_constant_container_files,
};

struct ThresholdDefinition {
    ThresholdName name;
    std::string_view text;
    std::uint32_t default_value;
    // Whether a threshold override may set the name for the models under its paths.
    bool per_model;
};

inline constexpr std::array<ThresholdDefinition, 10> threshold_table{{
    {ThresholdName::min_tests_per_model, "min_tests_per_model", 1, true},
    {ThresholdName::min_audits_per_model, "min_audits_per_model", 1, true},
    {ThresholdName::min_custom_rule_test_cases, "min_custom_rule_test_cases", 1, false},
    {ThresholdName::max_subdomain_depth, "max_subdomain_depth", 1, false},
    {ThresholdName::min_shared_owner_prefix_directories, "min_shared_owner_prefix_directories", 2,
     false},
    {ThresholdName::max_role_container_depth, "max_role_container_depth", 1, false},
    {ThresholdName::min_shared_container_prefix_files, "min_shared_container_prefix_files", 2,
     false},
    {ThresholdName::max_macro_container_files, "max_macro_container_files", 10, false},
    {ThresholdName::max_enum_container_files, "max_enum_container_files", 10, false},
    {ThresholdName::max_constant_container_files, "max_constant_container_files", 10, false},
}};

[[nodiscard]] constexpr const ThresholdDefinition& threshold_definition(ThresholdName name) {
    return threshold_table[static_cast<std::size_t>(name)];
}

[[nodiscard]] constexpr std::string_view to_text(ThresholdName name) {
    return threshold_definition(name).text;
}

[[nodiscard]] constexpr std::uint32_t threshold_default(ThresholdName name) {
    return threshold_definition(name).default_value;
}

// The threshold spelled exactly `text` (byte for byte), if it is one of the ten.
[[nodiscard]] constexpr std::optional<ThresholdName> parse_threshold_name(std::string_view text) {
    for (const ThresholdDefinition& row : threshold_table) {
        if (row.text == text) {
            return row.name;
        }
    }
    return std::nullopt;
}

static_assert([] {
    for (std::size_t i = 0; i < threshold_table.size(); ++i) {
        if (static_cast<std::size_t>(threshold_table[i].name) != i) {
            return false;
        }
    }
    return true;
}());

}  // namespace vesk::models
