/*
 * Renders a PolicyError as its debug text. DebugText holds one call operator per alternative of
 * the variant, and display() dispatches to it with std::visit. Each operator writes the
 * alternative's name and then its fields in declaration order, passing text fields through quoted
 * and tiers through to_text.
 */
#include "tolvi_policy/policy/errors.hpp"

#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace tolvi_policy::policy {
namespace {

using vesk::text::fill;
using vesk::text::quoted;

struct DebugText {
    std::string operator()(const PolicyError::InvalidSelector& e) const {
        return fill("InvalidSelector { group: {}, selector: {} }", quoted(e.group),
                    quoted(e.selector));
    }
    std::string operator()(const PolicyError::SelectorMatchesNoConfiguredRule& e) const {
        return fill("SelectorMatchesNoConfiguredRule { group: {}, selector: {} }", quoted(e.group),
                    quoted(e.selector));
    }
    std::string operator()(const PolicyError::SelectorMatchesOnlyInapplicableRules& e) const {
        // The exact flag is written as the bare words true or false, without quotes.
        return fill("SelectorMatchesOnlyInapplicableRules { group: {}, selector: {}, exact: {} }",
                    quoted(e.group), quoted(e.selector), e.exact ? "true" : "false");
    }
    std::string operator()(const PolicyError::TierConflict& e) const {
        return fill("TierConflict { code: {}, first: {}, second: {} }", quoted(e.code),
                    to_text(e.first), to_text(e.second));
    }
    std::string operator()(const PolicyError::DuplicateImplementation& e) const {
        return fill(
            "DuplicateImplementation { first_code: {}, second_code: {}, implementation_code: {} }",
            quoted(e.first_code), quoted(e.second_code), quoted(e.implementation_code));
    }
};

}  // namespace

// std::visit needs a DebugText overload for every alternative, so a new alternative in
// PolicyError::Variant fails to compile until it gets one.
std::string PolicyError::display() const {
    return std::visit(DebugText{}, value_);
}

}  // namespace tolvi_policy::policy
