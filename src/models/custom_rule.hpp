// A project-defined rule (`CustomRule`) as a request carries it: the texts and flags that become
// its catalogue entry, plus where it is defined and how many test cases it has, which the
// custom-rule coverage check reads. Read only.
//
//   auto rules = json::read<std::vector<CustomRule>>(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
