/*
 * Builds the rule catalogue and answers rule-selection requests. catalogue() turns the fixed table
 * rows into rule metadata, and with_custom() appends a project's custom rules to that list, sorts
 * it by code and rejects bad or repeated codes. select() runs the policy engine's resolver over
 * that list. selected_codes_json() is the end-to-end path: parse the request, check its version,
 * validate its configuration, merge the custom rules, select, and write the chosen codes as a JSON
 * array. Every failure becomes an unexpected string, and each step returns early so the later
 * steps never run.
 */
#include "rules/_helpers/catalogue.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "configuration/main.hpp"
#include "json/main.hpp"
#include "models/catalogue_response.hpp"
#include "models/resolve_rules_request.hpp"
#include "rules/_helpers/catalogue_table.hpp"
#include "rules/main.hpp"
#include "text/fill.hpp"
#include "tolvi_policy/policy/main/resolve_policy.hpp"
#include "tolvi_policy/policy/types.hpp"

namespace vesk::rules {

using _helpers::catalogue_rows;
using _helpers::CatalogueRow;
using _helpers::custom_rule_coverage_code;
using _helpers::policy_error;

// Copies each table row into a fresh RuleMetadata in table order. The reserve matches the row
// count exactly, so emplace_back never reallocates and the `rule` reference stays valid while it
// is filled.
std::vector<models::RuleMetadata> catalogue() {
    std::vector<models::RuleMetadata> rules;
    rules.reserve(catalogue_rows.size());
    for (const CatalogueRow& row : catalogue_rows) {
        models::RuleMetadata& rule = rules.emplace_back();
        rule.code = row.code;
        rule.family = row.family;
        rule.slug = row.slug;
        rule.message = row.message;
        // A row without guidance keeps its base remediation as is. A row with guidance gets both
        // the structured guidance and a remediation extended with it.
        if (row.guidance == nullptr) {
            rule.remediation = row.remediation;
        } else {
            models::RuleGuidance guidance{
                .good_example = std::string(row.guidance->good_example),
                .anti_tautology = std::string(row.guidance->anti_tautology),
                .mutation_check = std::string(row.guidance->mutation_check),
            };
            // The remediation becomes four paragraphs separated by blank lines: the base text, the
            // good example, the anti-tautology advice and the mutation check. The guidance texts
            // are read before the move below, which empties them.
            rule.remediation =
                text::fill("{}\n\n{}\n\n{}\n\n{}", row.remediation, guidance.good_example,
                           guidance.anti_tautology, guidance.mutation_check);
            rule.guidance = std::move(guidance);
        }
        // Every built-in rule carries the same fingerprint constant, while custom rules bring
        // their own through custom_rule_metadata.
        rule.implementation_fingerprint = builtin_implementation_fingerprint;
        rule.enabled_by_default = true;
        rule.project_wide = row.project_wide;
        rule.custom = false;
    }
    // The table is kept in code order (checked where it is declared), so no sort is needed.
    return rules;
}

std::expected<std::string, std::string> catalogue_json() {
    // The response format version is fixed at 1, and the whole catalogue is rebuilt on each call.
    const models::CatalogueResponse response{.version = 1, .rules = catalogue()};
    std::string out;
    out.reserve(128);
    json::append_compact(out, response);
    return out;
}

namespace {

using tolvi_policy::policy::PolicyError;
using tolvi_policy::policy::ProductRuleCodeGrammar;

// The grammar is built from the two namespaces on every call rather than cached. If creation
// fails, callers pass its error string through unchanged.
[[nodiscard]] std::expected<ProductRuleCodeGrammar, std::string> engine_grammar() {
    return ProductRuleCodeGrammar::create(builtin_namespace, custom_namespace);
}

// Copies a custom rule field by field. It never carries structured guidance, and it is always
// marked custom so select() can tell it from a built-in.
[[nodiscard]] models::RuleMetadata custom_rule_metadata(const models::CustomRule& rule) {
    return models::RuleMetadata{
        .code = rule.code,
        .family = rule.family,
        .slug = rule.slug,
        .message = rule.message,
        .remediation = rule.remediation,
        .guidance = std::nullopt,
        .implementation_fingerprint = rule.implementation_fingerprint,
        .enabled_by_default = rule.enabled_by_default,
        .project_wide = rule.project_wide,
        .custom = true,
    };
}

// Resolves the select and ignore entries against `rules`, always with an empty warn list. Engine
// errors are reworded through policy_error, so callers only ever see that wording.
[[nodiscard]] std::expected<Selection, std::string> resolve(
    const std::vector<models::RuleMetadata>& rules, const ProductRuleCodeGrammar& grammar,
    std::vector<std::string> select_entries, std::vector<std::string> ignore_entries) {
    const tolvi_policy::policy::PolicySelectors selectors{
        .select = std::move(select_entries), .warn = {}, .ignore = std::move(ignore_entries)};
    auto selection = tolvi_policy::policy::resolve_policy(
        std::span<const models::RuleMetadata>(rules), selectors, grammar);
    if (!selection) {
        return std::unexpected(policy_error(selection.error()));
    }
    // Only the engine's selected list is kept. Its entries point into `rules`, so that vector must
    // outlive the returned Selection.
    return std::move(selection->selected);
}

}  // namespace

// The built-in list comes first and custom rules are appended after it. The sort then interleaves
// them by code, so the caller gets one list in code order.
std::expected<std::vector<models::RuleMetadata>, std::string> with_custom(
    std::span<const models::CustomRule> custom_rules) {
    const auto grammar = engine_grammar();
    if (!grammar) {
        return std::unexpected(grammar.error());
    }
    std::vector<models::RuleMetadata> rules = catalogue();
    rules.reserve(rules.size() + custom_rules.size());
    for (const models::CustomRule& rule : custom_rules) {
        // An exact code of the built-in namespace is still refused: a project may not redefine
        // or shadow a built-in rule.
        if (!grammar->rule_code_is_exact(rule.code) || !rule.code.starts_with(custom_namespace)) {
            // The first failing custom rule ends the merge, and its code is named in the message.
            return std::unexpected(text::fill("invalid vesk rule code: {}", rule.code));
        }
        rules.push_back(custom_rule_metadata(rule));
    }
    // Equal codes are refused right below, so the order among them never shows and a plain
    // sort gives the same list as a stable one.
    std::ranges::sort(rules, {}, &models::RuleMetadata::code);
    // After sorting, equal codes sit side by side, so the first adjacent equal pair is the first
    // duplicate. For example, two custom rules with the same code produce one error naming that
    // code.
    const auto duplicate = std::ranges::adjacent_find(
        rules, [](const models::RuleMetadata& left, const models::RuleMetadata& right) {
            return left.code == right.code;
        });
    if (duplicate != rules.end()) {
        return std::unexpected(text::fill("duplicate vesk rule codes: {}", duplicate->code));
    }
    return rules;
}

std::expected<Selection, std::string> select(const std::vector<models::RuleMetadata>& rules,
                                             std::span<const std::string> select_entries,
                                             std::span<const std::string> ignore_entries) {
    const auto grammar = engine_grammar();
    if (!grammar) {
        return std::unexpected(grammar.error());
    }
    // The select entries alone decide whether a custom rule is in play, so an ignored custom
    // rule still brings its coverage rule along.
    std::vector<std::string> working(select_entries.begin(), select_entries.end());
    // The first pass resolves the select entries only, with no ignore entries, just to learn
    // whether any custom rule is chosen.
    auto chosen = resolve(rules, *grammar, working, {});
    if (!chosen) {
        return std::unexpected(std::move(chosen.error()));
    }
    // Selection entries are pointers. One custom rule among them is enough to add the coverage
    // code.
    const auto first_custom = std::ranges::find_if(
        *chosen, [](const models::RuleMetadata* rule) { return rule->custom; });
    // The coverage code is added only when it is not already listed, so the select entries never
    // hold it twice.
    if (first_custom != chosen->end() &&
        std::ranges::find(working, custom_rule_coverage_code) == working.end()) {
        working.emplace_back(custom_rule_coverage_code);
    }
    // The second pass resolves the possibly extended select list together with the real ignore
    // entries. An ignore entry can still drop the coverage rule here.
    return resolve(rules, *grammar, std::move(working),
                   std::vector<std::string>(ignore_entries.begin(), ignore_entries.end()));
}

// Two error kinds get their own wording naming the offending selector. Any other kind falls back
// to the engine's display text.
std::string _helpers::policy_error(const PolicyError& error) {
    if (const auto* invalid = error.get_if<PolicyError::InvalidSelector>()) {
        return text::fill("malformed vesk rule selector: {}", invalid->selector);
    }
    if (const auto* unmatched = error.get_if<PolicyError::SelectorMatchesNoConfiguredRule>()) {
        return text::fill("vesk rule selector matches no rules: {}", unmatched->selector);
    }
    return text::fill("invalid vesk policy: {}", error.display());
}

// Each stage's error is returned as is, apart from a parse failure, which is prefixed to say the
// request was invalid.
std::expected<std::string, std::string> selected_codes_json(std::string_view request_json) {
    auto request = json::read<models::ResolveRulesRequest>(request_json);
    if (!request) {
        return std::unexpected(text::fill("invalid vesk policy request: {}", request.error()));
    }
    if (request->version != supported_request_version) {
        return std::unexpected(text::fill("unsupported vesk native API version {}; expected {}",
                                          request->version, supported_request_version));
    }
    if (auto valid = configuration::validate(request->config); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    auto rules = with_custom(request->custom_rules);
    if (!rules) {
        return std::unexpected(std::move(rules.error()));
    }
    auto selection = select(*rules, request->config.select, request->config.ignore);
    if (!selection) {
        return std::unexpected(std::move(selection.error()));
    }
    std::string out;
    out.reserve(128);
    out += '[';
    for (const models::RuleMetadata* rule : *selection) {
        // The size is 1 only while the string holds just "[", so the first code gets no leading
        // comma. For example, codes A and B give ["A","B"], and an empty selection gives [].
        if (out.size() > 1) {
            out += ',';
        }
        json::append_string(out, rule->code);
    }
    out += ']';
    return out;
}

}  // namespace vesk::rules
