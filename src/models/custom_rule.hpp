// A project-defined rule (`CustomRule`) as a request carries it: the texts and flags that become
// its catalogue entry, plus where it is defined and how many test cases it has, which the
// custom-rule coverage check reads. Read only.
//
//   auto rules = json::read<std::vector<CustomRule>>(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace vesk::models {

struct CustomRule {
    std::string code;
    std::string family;
    std::string slug;
    std::string message;
    std::string remediation;
    bool enabled_by_default = false;
    std::string implementation_fingerprint;
    std::optional<std::string> source;
    std::uint64_t source_line = 0;
    std::uint64_t source_column = 0;
    std::string owner;
    bool project_wide = false;
    std::string check_name;
    std::uint32_t test_case_count = 0;

    bool operator==(const CustomRule&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::CustomRule> {
    using T = vesk::models::CustomRule;
    static constexpr std::string_view name = "CustomRule";
    static constexpr auto fields = std::tuple{
        json::field("code", &T::code, json::required),
        json::field("family", &T::family, json::required),
        json::field("slug", &T::slug, json::required),
        json::field("message", &T::message, json::required),
        json::field("remediation", &T::remediation, json::required),
        json::field("enabled_by_default", &T::enabled_by_default, json::defaulted),
        json::field("implementation_fingerprint", &T::implementation_fingerprint, json::required),
        json::field("source", &T::source, json::optional_defaulted),
        json::field("source_line", &T::source_line, json::defaulted),
        json::field("source_column", &T::source_column, json::defaulted),
        json::field("owner", &T::owner, json::defaulted),
        json::field("project_wide", &T::project_wide, json::defaulted),
        json::field("check_name", &T::check_name, json::defaulted),
        json::field("test_case_count", &T::test_case_count, json::defaulted),
    };
};
