// The rule-code grammar a product hands to the library: the shape of an exact rule code and
// of a selector (a prefix of codes), given by a built-in and a custom namespace.
//
//   auto grammar = ProductRuleCodeGrammar::create("VTRV", "XVTRV");
//   if (grammar && grammar->rule_code_is_exact(code)) { ... }
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tolvi_policy::policy {

// The two tests the library applies to codes and selectors; every operation that needs a
// grammar takes it through this interface.
class RuleCodeGrammar {
  public:
    virtual ~RuleCodeGrammar() = default;

    // True iff `code` is a namespace, one capital family letter and exactly three digits.
    [[nodiscard]] virtual bool rule_code_is_exact(std::string_view code) const = 0;

    // True iff `selector` is a non-empty prefix of a namespace, or a namespace followed by one
    // capital letter and up to three digits.
    [[nodiscard]] virtual bool rule_selector_is_valid(std::string_view selector) const = 0;

  protected:
    RuleCodeGrammar() = default;
    RuleCodeGrammar(const RuleCodeGrammar&) = default;
    RuleCodeGrammar& operator=(const RuleCodeGrammar&) = default;
};

// A product's grammar. Both namespaces are non-empty ASCII capitals, they differ, and the
// custom one begins with X; no setter can break that afterwards.
class ProductRuleCodeGrammar final : public RuleCodeGrammar {
  public:
    // Fails with a plain text, passed on by callers as their own error.
    [[nodiscard]] static std::expected<ProductRuleCodeGrammar, std::string> create(
        std::string_view builtin_namespace, std::string_view custom_namespace);

    [[nodiscard]] const std::string& builtin_namespace() const { return builtin_namespace_; }
    [[nodiscard]] const std::string& custom_namespace() const { return custom_namespace_; }

    [[nodiscard]] bool rule_code_is_exact(std::string_view code) const override;
    [[nodiscard]] bool rule_selector_is_valid(std::string_view selector) const override;

  private:
    ProductRuleCodeGrammar(std::string builtin_namespace, std::string custom_namespace)
        : builtin_namespace_(std::move(builtin_namespace)),
          custom_namespace_(std::move(custom_namespace)) {}

    std::string builtin_namespace_;
    std::string custom_namespace_;
};

// A selector matches a code when the code is exact, the selector is valid, and the code begins
// with the selector byte for byte.
[[nodiscard]] bool selector_matches_code(const RuleCodeGrammar& grammar, std::string_view selector,
                                         std::string_view code);

}  // namespace tolvi_policy::policy
