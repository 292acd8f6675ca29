/*
 * Implements the product grammar with plain ASCII tests. A namespace is one or more capitals. An
 * exact code is a namespace plus one capital and three digits. A selector is either a prefix of a
 * namespace or a namespace plus one capital and up to three digits. create enforces the namespace
 * rules once, so the tests rely on them.
 */
#include "tolvi_policy/policy/types.hpp"

#include <utility>

namespace tolvi_policy::policy {
namespace {

constexpr std::string_view kInvalidNamespaces =
    "rule namespaces must be distinct ASCII uppercase names and the custom namespace must start "
    "with X";

bool is_capital(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_namespace_name(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!is_capital(c)) {
            return false;
        }
    }
    return true;
}

bool is_exact_in(std::string_view code, std::string_view name) {
    // Example with namespace VTRV: VTRVS001 has length 8 = 4 + 4 and passes. VTRVS01 fails on its
    // length before any character is read.
    if (code.size() != name.size() + 4 || !code.starts_with(name)) {
        return false;
    }
    const std::string_view rest = code.substr(name.size());
    return is_capital(rest[0]) && is_digit(rest[1]) && is_digit(rest[2]) && is_digit(rest[3]);
}

bool is_selector_in(std::string_view selector, std::string_view name) {
    // A selector no longer than the namespace only has to be a prefix of it, so VT is valid under
    // VTRV. The empty selector is refused earlier, in rule_selector_is_valid.
    if (selector.size() <= name.size()) {
        return name.starts_with(selector);
    }
    if (!selector.starts_with(name)) {
        return false;
    }
    const std::string_view rest = selector.substr(name.size());
    // Here the selector is longer than the namespace, so rest is non-empty and rest[0] is in
    // bounds. A rest of more than four characters would be longer than a full code.
    if (rest.size() > 4 || !is_capital(rest[0])) {
        return false;
    }
    for (char c : rest.substr(1)) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::expected<ProductRuleCodeGrammar, std::string> ProductRuleCodeGrammar::create(
    std::string_view builtin_namespace, std::string_view custom_namespace) {
    if (!is_namespace_name(builtin_namespace) || !is_namespace_name(custom_namespace) ||
        custom_namespace.front() != 'X' || builtin_namespace == custom_namespace) {
        return std::unexpected(std::string(kInvalidNamespaces));
    }
    return ProductRuleCodeGrammar(std::string(builtin_namespace), std::string(custom_namespace));
}

bool ProductRuleCodeGrammar::rule_code_is_exact(std::string_view code) const {
    return is_exact_in(code, builtin_namespace_) || is_exact_in(code, custom_namespace_);
}

bool ProductRuleCodeGrammar::rule_selector_is_valid(std::string_view selector) const {
    if (selector.empty()) {
        return false;
    }
    return is_selector_in(selector, builtin_namespace_) ||
           is_selector_in(selector, custom_namespace_);
}

bool selector_matches_code(const RuleCodeGrammar& grammar, std::string_view selector,
                           std::string_view code) {
    // Because the code and the selector are checked here as well, a match implies both are well
    // formed, whatever the caller passed.
    return grammar.rule_code_is_exact(code) && grammar.rule_selector_is_valid(selector) &&
           code.starts_with(selector);
}

}  // namespace tolvi_policy::policy
