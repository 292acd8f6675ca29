// SQL unit-test and scenario rules: the named request cases of fixtures/sql_test_policy.json,
// each read through the request and fault readers, and tables for the naming and path helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/main.hpp"
#include "models/evaluate_request.hpp"
#include "rules/_helpers/sql_test_policy/evaluate_project.hpp"
#include "rules/_helpers/sql_test_policy/mirroring.hpp"
#include "rules/_helpers/sql_test_policy/names.hpp"
#include "support/read_file.hpp"
#include "support/rule_selection.hpp"

namespace vesk::rules::_helpers::sql_test_policy {
namespace {

using test_support::read_file;

// A missing key or a non-object gives a shared default-constructed value instead of null, so
// lookups can be chained. The static lives for the whole program, so the returned reference stays
// valid.
const json::Value& member(const json::Value& object, std::string_view key) {
    static const json::Value absent;
    const json::Object* fields = object.as_object();
    const json::Value* found = fields == nullptr ? nullptr : fields->find(key);
    return found == nullptr ? absent : *found;
}

// Gives every object in the list the keys of `defaults` that it leaves out.
void fill_defaults(json::Value* list, const json::Value& defaults) {
    // An absent key or a non-array value leaves nothing to fill.
    if (list == nullptr || list->as_array() == nullptr) {
        return;
    }
    for (json::Value& record : *list->as_array()) {
        for (const json::Member& field : *defaults.as_object()) {
            // Only keys a record leaves out are added, appended in the order of defaults; keys
            // already present keep their values.
            if (record.as_object()->find(field.key) == nullptr) {
                record.as_object()->push_back(field.key, field.value);
            }
        }
    }
}

// The case's request with its records completed from the fixture's defaults, as JSON text.
std::string request_text(json::Value request, const json::Value& defaults) {
    // The request is taken by value, so filling in defaults never changes the parsed fixture
    // itself.
    json::Object& fields = *request.as_object();
    fill_defaults(fields.find("sql_tests"), member(defaults, "test"));
    fill_defaults(fields.find("sql_scenarios"), member(defaults, "scenario"));
    // The scope index gets its own defaults first, and then its resources and declarations lists
    // are filled record by record.
    if (json::Value* index = fields.find("scope_index")) {
        for (const json::Member& field : *member(defaults, "scope_index").as_object()) {
            if (index->as_object()->find(field.key) == nullptr) {
                index->as_object()->push_back(field.key, field.value);
            }
        }
        fill_defaults(index->as_object()->find("resources"), member(defaults, "resource"));
        fill_defaults(index->as_object()->find("declarations"), member(defaults, "declaration"));
    }
    return json::write_compact(request);
}

TEST(SqlTestPolicy, FixtureCases) {
    // The path is built by string-literal concatenation with the VESK_SOURCE_DIR macro, so the
    // test finds the fixture wherever it is run from.
    const auto fixture = json::read_value(
        read_file(VESK_SOURCE_DIR "/tests/cpp/rules/fixtures/sql_test_policy.json"));
    ASSERT_TRUE(fixture) << fixture.error();
    const test_support::RuleSelection rules;
    const json::Array* cases = member(*fixture, "cases").as_array();
    ASSERT_NE(cases, nullptr);
    // A minimum case count makes a truncated or emptied fixture fail instead of passing with
    // nothing checked.
    ASSERT_GE(cases->size(), 11u);

    for (const json::Value& c : *cases) {
        const std::string name = *member(c, "name").as_string();
        const auto request = models::read_evaluate_request(
            request_text(member(c, "request"), member(*fixture, "defaults")));
        ASSERT_TRUE(request) << name << ": " << request.error();
        // Each run selects rules by code and expects its own fault list, so one request is
        // evaluated under several selections.
        for (const json::Value& run : *member(c, "runs").as_array()) {
            Selection selection;
            for (const json::Value& code : *member(run, "select").as_array()) {
                const models::RuleMetadata* rule = rules.find(*code.as_string());
                ASSERT_NE(rule, nullptr) << name << ": " << *code.as_string();
                selection.push_back(rule);
            }
            // The expected faults go through the fault reader and back to compact JSON, so the
            // comparison at 732 does not depend on the fixture's key order or spacing.
            const auto expected =
                json::read<std::vector<models::Fault>>(json::write_compact(member(run, "faults")));
            ASSERT_TRUE(expected) << name << ": " << expected.error();

            const auto faults = evaluate_project(selected_rule_map(selection), *request);
            ASSERT_TRUE(faults) << name;
            EXPECT_EQ(json::write_compact(*faults), json::write_compact(*expected))
                << name << " with " << json::write_compact(member(run, "select"));
        }
    }
}

struct TextCase {
    std::string_view input;
    std::string_view expected;
};

// Slugs are lower-cased, and each run of characters that are not letters or digits, including
// U+3000 and invalid UTF-8 bytes, becomes one underscore, trimmed at both ends. "!!!" and "" both
// give "". Non-ASCII letters and digits such as ß, ² and U+0663 are kept.
TEST(SqlTestPolicy, Slug) {
    const TextCase cases[] = {
        {"Orders - Daily!", "orders_daily"},
        {"a__b", "a_b"},
        {"!!!", ""},
        {"", ""},
        {"\u3000 Orders \u3000", "orders"},
        // U+0130 lower-cases to "i" and a combining dot, which is no letter.
        {"\u0130stanbul", "i_stanbul"},
        // No final-sigma rule, and lower-casing is not case folding.
        {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C3"},
        {"Stra\u00DFe", "stra\u00DFe"},
        {"m\u00B2", "m\u00B2"},
        {"case \u0663", "case_\u0663"},
        // The Kelvin sign lower-cases to an ASCII k.
        {"\u212A9", "k9"},
        {"a\xFF\xFE"
         "b",
         "a_b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(slug(c.input), c.expected) << c.input;
    }
}

// These tables pin generic: a lone word such as case, test or scenario counts in any letter case,
// with or without ASCII digits and with surrounding punctuation. A letter after the digits, two
// such words, a plural, a non-ASCII digit or empty text do not count.
TEST(SqlTestPolicy, GenericAndFileNameParts) {
    for (std::string_view text :
         {"Basic", "case 12", "Case_3", " Works!", "SCENARIO", "test", "case"}) {
        EXPECT_TRUE(generic(text)) << text;
    }
    for (std::string_view text : {"case 1a", "test case", "case \u0663", "", "cases"}) {
        EXPECT_FALSE(generic(text)) << text;
    }
    // valid_filename_parts needs exactly one "__" between two non-empty parts that are lower-case
    // letters, which may be non-ASCII, with single underscores allowed inside a part. A third
    // part, "___", an empty side, upper case, a hyphen or no separator fail.
    for (std::string_view text : {"a__b", "caf\u00E9__x", "a_b__c_d"}) {
        EXPECT_TRUE(valid_filename_parts(text)) << text;
    }
    for (std::string_view text :
         {"a__b__c", "a___b", "__b", "a__", "Checkout__Refund", "ab", "a-b__c", ""}) {
        EXPECT_FALSE(valid_filename_parts(text)) << text;
    }
}

// relative_parent gives the directories between the root and the file, and
// direct_parent_components gives them with the root's own components in front. Both are nullopt
// when the path is not below the root as whole components ("modelsx"), equals the root, or the
// root is empty.
TEST(SqlTestPolicy, ComponentsBelowARoot) {
    using C = Components;
    struct Case {
        std::string_view path;
        std::string_view root;
        std::optional<C> relative;
        std::optional<C> direct;
    };
    const Case cases[] = {
        {"models/sales/eu/x.sql", "models", C{"sales", "eu"}, C{"models", "sales", "eu"}},
        {"models/x.sql", "models", C{}, C{"models"}},
        // A trailing "/" is one more, empty, component of the root.
        {"models//x.sql", "models/", C{}, C{"models", ""}},
        {"models/a/x.sql", "models/", std::nullopt, std::nullopt},
        {"models", "models", std::nullopt, std::nullopt},
        {"modelsx/a.sql", "models", std::nullopt, std::nullopt},
        {"a/b/c.sql", "a/b", C{}, C{"a", "b"}},
        {"x.sql", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relative_parent(c.path, c.root), c.relative) << c.path << " under " << c.root;
        EXPECT_EQ(direct_parent_components(c.path, c.root), c.direct)
            << c.path << " under " << c.root;
    }
    const std::vector<C> lists = {C{"macros", "finance", "fx"}, C{"macros", "finance"}};
    // common_components keeps the shared leading components; direct_expected_parent joins them
    // under "tests/unit/" and gives nullopt when nothing is shared or the list is empty.
    EXPECT_EQ(common_components(lists), (C{"macros", "finance"}));
    EXPECT_EQ(direct_expected_parent(lists), "tests/unit/macros/finance");
    EXPECT_EQ(direct_expected_parent(std::vector<C>{C{"a"}, C{"b"}}), std::nullopt);
    EXPECT_EQ(direct_expected_parent(std::vector<C>{}), std::nullopt);
}

}  // namespace
}  // namespace vesk::rules::_helpers::sql_test_policy
