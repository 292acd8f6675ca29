/*
 * Tests the checks that run once over project-wide data rather than over one model: duplicate enum
 * domains (VTRVH101), domain placement of public declarations (VTRVH201) and harness-case coverage
 * of custom rules (VTRVX201). Each request is built from declarations whose member values are
 * parsed JSON text and is run through first_model_checks with a selected-rule map. Faults are
 * compared whole, or as (path, message) pairs with code, place and remediation checked separately.
 * The last tests tie these checks to evaluate_model: when it is told the model is the first one,
 * these faults come after every other step's faults and equal a standalone run. Metadata for
 * custom codes enters the selection map by pointer, so those locals must outlive every run that
 * uses the map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "json/main.hpp"
#include "rules/_helpers/evaluation/first_model.hpp"
#include "rules/main.hpp"
#include "support/rule_selection.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

using test_support::RuleSelection;

// A declaration whose members are given as (name, JSON text of the value).
models::Declaration enum_of(std::string name, std::string path,
                            std::vector<std::pair<std::string, std::string>> members) {
    // Each value is parsed as JSON. A value that does not parse records a failure and is stored as
    // null, so the declaration keeps all its members.
    models::Declaration declaration;
    declaration.name = std::move(name);
    declaration.relative_path = std::move(path);
    for (auto& [member, value] : members) {
        auto parsed = json::read_value(value);
        EXPECT_TRUE(parsed.has_value()) << value;
        declaration.members.push_back({std::move(member), parsed.value_or(nullptr)});
    }
    return declaration;
}

models::Model model_with(std::string path, std::vector<models::Declaration> enums) {
    models::Model model;
    model.relative_path = std::move(path);
    model.enum_declarations = std::move(enums);
    return model;
}

// The collector takes the request's own config. Taking from it as an rvalue hands over the faults
// in the order the checks emitted them.
std::vector<models::Fault> run_first_model(const models::EvaluateRequest& request,
                                           const SelectedRuleMap& selected) {
    FaultCollector collector;
    first_model_checks(request, request.config, selected, collector);
    return std::move(collector).take();
}

// Only path and message are kept, so expected lists stay short.
struct Anchored {
    std::string path;
    std::string message;
    bool operator==(const Anchored&) const = default;
};

std::vector<Anchored> anchored(const std::vector<models::Fault>& faults) {
    std::vector<Anchored> out;
    for (const models::Fault& fault : faults) {
        out.push_back({fault.path, fault.message});
    }
    return out;
}

TEST(DuplicateEnums, DomainsKeepValueKindsAndIgnoreMemberOrder) {
    struct Case {
        std::string_view name;
        models::EvaluateRequest request;
        std::vector<Anchored> expected;
    };
    std::vector<Case> cases;
    {
        // Every value differs from the others by kind or key order alone.
        models::EvaluateRequest request;
        // Each enum has the single member "m" with one of these values, and no fault is expected.
        // So 1 and 1.0, 1 and "1", [1] and ["1"], -1 and -1.0, and the two key orders of one
        // object all give different domains.
        const std::vector<std::string> values{"1",
                                              "1.0",
                                              "\"1\"",
                                              "true",
                                              "null",
                                              "[1]",
                                              "[\"1\"]",
                                              "{\"a\":1,\"b\":2}",
                                              "{\"b\":2,\"a\":1}",
                                              "-1",
                                              "-1.0"};
        for (const std::string& value : values) {
            request.public_enums.push_back(enum_of("e" + value, "enums/d/e", {{"m", value}}));
        }
        cases.push_back({"kinds and key order kept", std::move(request), {}});
    }
    {
        // The same members in another order still collide. The later declaration is faulted, at
        // its own path, and names the earlier one.
        models::EvaluateRequest request;
        request.public_enums = {enum_of("first", "enums/d/first", {{"a", "1"}, {"b", "2"}}),
                                enum_of("second", "enums/d/second", {{"b", "2"}, {"a", "1"}})};
        cases.push_back({"member order ignored",
                         std::move(request),
                         {{"enums/d/second", "enum \"second\" duplicates \"first\""}}});
    }
    {
        models::EvaluateRequest request;
        // "twice" and "once" do not collide, so a repeated member is counted. "ab" (a=1, b=2) and
        // "a1b" (a1b=2) do not collide either, because the domain key keeps member boundaries.
        request.public_enums = {
            enum_of("twice", "p1", {{"a", "1"}, {"a", "1"}}), enum_of("once", "p2", {{"a", "1"}}),
            // Joined without lengths, a1b2 would equal this one's a1b2.
            enum_of("ab", "p3", {{"a", "1"}, {"b", "2"}}), enum_of("a1b", "p4", {{"a1b", "2"}})};
        cases.push_back(
            {"a repeated member counts twice; keys are unambiguous", std::move(request), {}});
    }
    {
        models::EvaluateRequest request;
        // Three equal domains: each copy names the one just before it, so "thr\"ee" names "two",
        // not "one". The quote in its name comes out escaped as \" in the message.
        request.public_enums = {enum_of("one", "p1", {{"x", "\"x\""}}),
                                enum_of("two", "p2", {{"x", "\"x\""}}),
                                enum_of("thr\"ee", "p3", {{"x", "\"x\""}})};
        cases.push_back({"each copy names its predecessor",
                         std::move(request),
                         {{"p2", "enum \"two\" duplicates \"one\""},
                          {"p3", "enum \"thr\\\"ee\" duplicates \"two\""}}});
    }
    {
        models::EvaluateRequest request;
        request.public_enums = {enum_of("empty", "p1", {})};
        // Public enums are checked before model enums, and models in request order, so z.sql comes
        // before a.sql. All member-less declarations share one domain, while "other" has a member
        // and stays unflagged.
        request.models = {model_with("z.sql", {enum_of("from_z", "z_enum", {})}),
                          model_with("a.sql", {enum_of("from_a", "a_enum", {}),
                                               enum_of("other", "o", {{"m", "1"}})})};
        cases.push_back({"member-less domains; models in request order",
                         std::move(request),
                         {{"z_enum", "enum \"from_z\" duplicates \"empty\""},
                          {"a_enum", "enum \"from_a\" duplicates \"from_z\""}}});
    }

    const RuleSelection rules;
    const SelectedRuleMap selected = rules.select({"VTRVH101"});
    for (const Case& c : cases) {
        const std::vector<models::Fault> faults = run_first_model(c.request, selected);
        EXPECT_EQ(anchored(faults), c.expected) << c.name;
        for (const models::Fault& fault : faults) {
            EXPECT_EQ(fault.code, "VTRVH101");
            EXPECT_EQ(fault.line, 1u);
            EXPECT_EQ(fault.column, 1u);
            EXPECT_EQ(fault.remediation, rules.rule("VTRVH101").remediation);
        }
    }
}

TEST(DeclarationDomainPlacement, NeedsAKindAndAConfiguredDomainFolder) {
    struct Case {
        std::vector<std::string> domains;
        std::string path;
        // Empty when the declaration passes.
        std::string remediation;
    };
    // In these cases the first path segment is the kind and must be followed by a domain folder.
    // With domains configured, that folder must equal one of them exactly, so Finance fails. With
    // none configured, any folder passes, as a/b/c/d shows. The remediation shows the kind, then
    // the domains joined by | or <domain> when none are set: status with domains {x} gives
    // status/x/, and an empty path gives /<domain>/.
    const std::vector<Case> cases{
        {{"finance", "sales"}, "enums/finance/status", ""},
        {{"finance", "sales"}, "enums/finance/", ""},
        {{"finance", "sales"},
         "enums/status",
         "Move this declaration under enums/finance|sales/ at this file path."},
        {{"finance", "sales"},
         "enums/Finance/status",
         "Move this declaration under enums/finance|sales/ at this file path."},
        {{}, "enums/status", "Move this declaration under enums/<domain>/ at this file path."},
        {{}, "a/b/c/d", ""},
        {{}, "", "Move this declaration under /<domain>/ at this file path."},
        {{"x"}, "status", "Move this declaration under status/x/ at this file path."},
    };
    const RuleSelection rules;
    const SelectedRuleMap selected = rules.select({"VTRVH201"});
    for (const Case& c : cases) {
        models::EvaluateRequest request;
        request.config.domains = c.domains;
        // The tab in the name shows the message escapes it as \t.
        request.public_enums = {enum_of("na\tme", c.path, {})};
        const std::vector<models::Fault> faults = run_first_model(request, selected);
        if (c.remediation.empty()) {
            EXPECT_TRUE(faults.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.path;
        EXPECT_EQ(faults[0], (models::Fault{"VTRVH201", c.path, 1, 1,
                                            "public declaration \"na\\tme\" has no configured "
                                            "domain folder",
                                            c.remediation}))
            << c.path;
    }
}

TEST(DeclarationDomainPlacement, EnumsThenConstants) {
    models::EvaluateRequest request;
    // Constants come first in the request, yet the enum's fault comes first: enums are checked
    // before constants.
    request.public_constants = {enum_of("c", "constants/c", {})};
    request.public_enums = {enum_of("e", "enums/e", {})};
    const RuleSelection rules;
    EXPECT_EQ(anchored(run_first_model(request, rules.select({"VTRVH201"}))),
              (std::vector<Anchored>{
                  {"enums/e", "public declaration \"e\" has no configured domain folder"},
                  {"constants/c", "public declaration \"c\" has no configured domain folder"}}));
}

// Only the code and the harness-case count are set; source and place stay at their defaults.
models::CustomRule custom_rule(std::string code, std::uint32_t cases) {
    models::CustomRule rule;
    rule.code = std::move(code);
    rule.test_case_count = cases;
    return rule;
}

TEST(CustomRuleTestCoverage, SelectedCustomRulesBelowTheMinimum) {
    const RuleSelection rules;
    const std::string remediation = rules.rule("VTRVX201").remediation;
    // Adding this metadata to the map makes XVTRV001 and XVTRV002 count as selected. XVTRV003 is
    // never added, so its rule is skipped.
    models::RuleMetadata custom_a;
    custom_a.code = "XVTRV001";
    models::RuleMetadata custom_b;
    custom_b.code = "XVTRV002";

    struct Case {
        std::string_view name;
        std::optional<std::uint32_t> minimum;
        models::CustomRule rule;
        std::vector<models::Fault> expected;
    };
    models::CustomRule placed = custom_rule("XVTRV002", 2);
    placed.source = "rules/custom.py";
    placed.source_line = 7;
    placed.source_column = 3;
    models::CustomRule empty_source = custom_rule("XVTRV001", 0);
    empty_source.source = "";
    const std::vector<Case> cases{
        {"no source, line and column 0",
         std::nullopt,
         custom_rule("XVTRV001", 0),
         {{"VTRVX201", "vesk", 1, 1, "custom rule XVTRV001 has 0 harness cases; 1 required",
           remediation}}},
        {"given source and place",
         3,
         placed,
         {{"VTRVX201", "rules/custom.py", 7, 3,
           "custom rule XVTRV002 has 2 harness cases; 3 required", remediation}}},
        {"an empty source stays empty",
         std::nullopt,
         empty_source,
         {{"VTRVX201", "", 1, 1, "custom rule XVTRV001 has 0 harness cases; 1 required",
           remediation}}},
        {"enough cases", 2, placed, {}},
        {"minimum 0", 0, custom_rule("XVTRV001", 0), {}},
        {"not selected", std::nullopt, custom_rule("XVTRV003", 0), {}},
    };
    for (const Case& c : cases) {
        models::EvaluateRequest request;
        // The threshold is set only when the case gives one, leaving the default otherwise.
        if (c.minimum) {
            request.config.thresholds["min_custom_rule_test_cases"] = *c.minimum;
        }
        request.custom_rules = {c.rule};
        // The map is rebuilt per case. The pointers to custom_a and custom_b stay valid because
        // both outlive the loop.
        SelectedRuleMap selected = rules.select({"VTRVX201"});
        selected.emplace(custom_a.code, &custom_a);
        selected.emplace(custom_b.code, &custom_b);
        EXPECT_EQ(run_first_model(request, selected), c.expected) << c.name;
    }
}

TEST(FirstModelChecks, RunInOrderAndOnlyWhenSelected) {
    models::EvaluateRequest request;
    request.public_enums = {enum_of("a", "enums/a", {}), enum_of("b", "enums/b", {})};
    request.custom_rules = {custom_rule("XVTRV001", 0)};
    models::RuleMetadata custom;
    custom.code = "XVTRV001";

    const RuleSelection rules;
    // With everything selected: b duplicates a (one VTRVH101), neither enums/a nor enums/b has a
    // domain folder (two VTRVH201), and the custom rule has 0 of 1 cases (one VTRVX201).
    SelectedRuleMap selected = rules.select_all();
    selected.emplace(custom.code, &custom);
    std::vector<std::string> codes;
    for (const models::Fault& fault : run_first_model(request, selected)) {
        codes.push_back(fault.code);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"VTRVH101", "VTRVH201", "VTRVH201", "VTRVX201"}));
    EXPECT_EQ(std::vector<std::string>(first_model_codes.begin(), first_model_codes.end()),
              (std::vector<std::string>{"VTRVH101", "VTRVH201", "VTRVX201"}));

    // Selecting only other codes gives no faults, although the data would trigger all three
    // checks.
    selected = rules.select({"VTRVH001", "VTRVX001", "VTRVX002"});
    selected.emplace(custom.code, &custom);
    EXPECT_TRUE(run_first_model(request, selected).empty());
}

// The engine runs the checks through the first model's evaluation, or on their own when that
// model's faults come from the cache; both must give the same faults, and only at the end.
TEST(FirstModelChecks, LastInTheFirstModelsEvaluationAndTheSameOnTheirOwn) {
    models::EvaluateRequest request;
    request.public_enums = {enum_of("a", "enums/a", {}), enum_of("b", "enums/b", {})};
    request.custom_rules = {custom_rule("XVTRV001", 0)};
    request.models = {model_with("models/mart/x.sql", {enum_of("c", "enums/sales/c", {})})};
    models::Model& model = request.models.front();
    model.name = "x";
    model.query_sql = "SELECT a FROM t WHERE b > 100";
    model.authored_sql = model.query_sql;
    models::RuleMetadata custom;
    custom.code = "XVTRV001";
    const RuleSelection rules;
    SelectedRuleMap selected = rules.select_all();
    selected.emplace(custom.code, &custom);

    // The last argument marks the first model. Only that run may include the first-model checks.
    const auto later = evaluate_model(model, request.config, selected, request, {}, false);
    const auto first = evaluate_model(model, request.config, selected, request, {}, true);
    ASSERT_TRUE(later.has_value()) << later.error();
    ASSERT_TRUE(first.has_value()) << first.error();
    const std::vector<models::Fault> alone = run_first_model(request, selected);
    // Five faults on their own: b duplicates a and the model's c duplicates b (two VTRVH101), a
    // and b lack a domain folder (two VTRVH201), and the custom rule is short of cases (one
    // VTRVX201). enums/sales/c passes because no domains are configured.
    ASSERT_EQ(alone.size(), 5u);

    ASSERT_FALSE(later->empty());
    for (const models::Fault& fault : *later) {
        // The later model's evaluation must not contain any first-model code.
        EXPECT_EQ(std::ranges::find(first_model_codes, fault.code), first_model_codes.end())
            << fault.code;
    }
    // The first model's faults are exactly the later model's faults with the standalone ones
    // appended.
    std::vector<models::Fault> expected = *later;
    expected.insert(expected.end(), alone.begin(), alone.end());
    EXPECT_EQ(*first, expected);

    // They read no model: a model whose SQL does not parse changes nothing.
    model.query_sql = "SELECT FROM WHERE";
    // The unparseable SQL makes the evaluation fail, yet the standalone checks return the same
    // five faults.
    EXPECT_FALSE(evaluate_model(model, request.config, selected, request, {}, true).has_value());
    EXPECT_EQ(run_first_model(request, selected), alone);
}

// With every rule selected, the literal, count and first-model faults come after every earlier
// step's faults, in the order of their steps.
TEST(EvaluateModelOrder, LastStepsFollowTheEarlierOnesInStepOrder) {
    models::EvaluateRequest request;
    request.public_enums = {enum_of("a", "enums/a", {}), enum_of("b", "enums/b", {})};
    request.custom_rules = {custom_rule("XVTRV001", 0)};
    models::Model model;
    model.name = "x";
    model.relative_path = "models/staging/x.sql";
    // No WITH, a comparison with an enum literal, then one with a number.
    model.query_sql = "SELECT a FROM t WHERE status = 'paid' AND b > 100";
    model.authored_sql = model.query_sql;
    model.enum_columns = {"status"};
    models::RuleMetadata custom;
    custom.code = "XVTRV001";
    const RuleSelection rules;
    SelectedRuleMap selected = rules.select_all();
    selected.emplace(custom.code, &custom);

    const auto faults = evaluate_model(model, request.config, selected, request, {}, true);
    ASSERT_TRUE(faults.has_value()) << faults.error();
    // The last eight codes expected, in step order; the two VTRVH201 come from enums a and b.
    const std::vector<std::string> last_steps{"VTRVH001", "VTRVH002", "VTRVX001", "VTRVX002",
                                              "VTRVH101", "VTRVH201", "VTRVH201", "VTRVX201"};
    std::vector<std::string> codes;
    for (const models::Fault& fault : *faults) {
        codes.push_back(fault.code);
    }
    ASSERT_GT(codes.size(), last_steps.size());
    // Everything before the last eight must come from other steps, so no last-step code may appear
    // there.
    const std::size_t earlier = codes.size() - last_steps.size();
    EXPECT_EQ(
        std::vector<std::string>(codes.begin() + static_cast<std::ptrdiff_t>(earlier), codes.end()),
        last_steps);
    for (std::size_t i = 0; i < earlier; ++i) {
        EXPECT_EQ(std::ranges::find(last_steps, codes[i]), last_steps.end()) << codes[i];
    }
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
