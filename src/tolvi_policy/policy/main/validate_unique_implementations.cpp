/*
 * Walks the positions in the given order, keeps the first code seen for each implementation key,
 * and fails on the first key seen twice.
 */
#include "tolvi_policy/policy/main/validate_unique_implementations.hpp"

#include <map>
#include <string>
#include <string_view>

namespace tolvi_policy::policy {

std::expected<void, PolicyError> validate_unique_implementations(
    std::span<const PolicyRuleView> rules, std::span<const std::size_t> order) {
    std::map<std::string_view, std::string_view> first_code_by_key;
    for (std::size_t index : order) {
        const PolicyRuleView& rule = rules[index];
        // emplace leaves an existing entry untouched, so found still points at the first rule's
        // code.
        const auto [found, inserted] =
            first_code_by_key.emplace(rule.implementation_key, rule.code);
        if (!inserted) {
            return std::unexpected(PolicyError::DuplicateImplementation{
                std::string(found->second), std::string(rule.code),
                std::string(rule.implementation_key)});
        }
    }
    return {};
}

}  // namespace tolvi_policy::policy
