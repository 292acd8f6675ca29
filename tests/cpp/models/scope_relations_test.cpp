// Usages, grants, visibility, inaccessibility and diagnostics of the scope index, and the one
// rule by which every enumeration of the index is read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/main.hpp"
#include "models/scope/index.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// Every enumeration reads each of its names from a string and from the one-key object form,
// and an unknown name lists the names in declared order.
template <class E>
void expect_names(std::string_view enum_name, std::string_view listed) {
    // Walks the enumeration's declared variant table, so every variant listed there is tested
    // without any change here. Each name must read both as a JSON string and as the object
    // {"name": null}, and both reads must give the table's value.
    for (const auto& variant : json::Enum<E>::variants) {
        const std::string name(variant.name);
        auto plain = json::read<E>("\"" + name + "\"");
        auto object = json::read<E>("{\"" + name + "\": null}");
        // A failed ASSERT returns only from this helper, so the calling test goes on to the next
        // enumeration.
        ASSERT_TRUE(plain && object) << enum_name << " " << name;
        EXPECT_EQ(*plain, variant.value) << enum_name << " " << name;
        EXPECT_EQ(*object, variant.value) << enum_name << " " << name;
    }
    // The unknown-variant message lists the names in declared order, and its shape depends on
    // their count. One name stands alone, as for GrantKind; two are joined by "or", as for
    // DiagnosticSeverity; more take "one of" with commas.
    EXPECT_EQ(message_without_position<E>(R"("nope")"),
              "unknown variant `nope`, expected " + std::string(listed))
        << enum_name;
}

TEST(ScopeEnumerations, NamesInBothForms) {
    expect_names<ResourceKind>("ResourceKind",
                               "one of `model`, `test`, `scenario`, `hook`, `function`, `audit`, "
                               "`source`");
    expect_names<DeclarationKind>("DeclarationKind", "one of `macro`, `enum`, `constant`");
    expect_names<ScopeKind>("ScopeKind", "one of `global`, `inherited`, `local`, `private`");
    expect_names<UsageKind>("UsageKind", "one of `runtime`, `generated`, `declaration_dependency`");
    expect_names<GrantKind>("GrantKind", "`expected_model`");
    expect_names<VisibilityReason>("VisibilityReason",
                                   "one of `global`, `inherited_ancestor`, `local_owner`, "
                                   "`private_owner`, `expected_model`");
    expect_names<InaccessibleReason>("InaccessibleReason",
                                     "one of `local_boundary`, `sibling_scope`, "
                                     "`descendant_scope`, `unrelated_scope`, `private_owner`, "
                                     "`unsupported_resource_kind`");
    expect_names<DiagnosticSeverity>("DiagnosticSeverity", "`error` or `warning`");
    // The codes run S001 through S024. The diagnostic failures check that S000, S025 and
    // lower-case s001 are refused.
    expect_names<ScopeDiagnosticCode>(
        "ScopeDiagnosticCode",
        "one of `S001`, `S002`, `S003`, `S004`, `S005`, `S006`, `S007`, `S008`, `S009`, `S010`, "
        "`S011`, `S012`, `S013`, `S014`, `S015`, `S016`, `S017`, `S018`, `S019`, `S020`, `S021`, "
        "`S022`, `S023`, `S024`");
}

// The failures of an enumeration value in the order the reading meets them, with positions.
TEST(ScopeEnumerations, ErrorSequence) {
    // Cases run against UsageKind with positions kept. Escapes are decoded before the name is
    // matched, and whitespace may surround the colon. The object form must hold exactly one member
    // whose value is null: an empty object or a second member fails with "expected value", and a
    // non-null value fails as "expected unit". The unknown name "Generated" reports column 11, its
    // closing quote.
    const Case cases[] = {
        {"escaped name", R"("gener\u0061ted")", "<read>"},
        {"spaced object", "{ \"generated\"\n :\tnull }", "<read>"},
        {"null", "null", "expected value at line 1 column 1"},
        {"number", "3", "expected value at line 1 column 1"},
        {"boolean", "true", "expected value at line 1 column 1"},
        {"array", R"(["generated"])", "expected value at line 1 column 1"},
        {"empty text", "", "EOF while parsing a value at line 1 column 0"},
        {"unknown name", R"("Generated")",
         "unknown variant `Generated`, expected one of `runtime`, `generated`, "
         "`declaration_dependency` at line 1 column 11"},
        {"empty object", "{}", "expected value at line 1 column 2"},
        {"key not a string", "{1:null}", "key must be a string at line 1 column 2"},
        {"ends before key", "{", "EOF while parsing an object at line 1 column 1"},
        {"unknown key", R"({"Generated":null})",
         "unknown variant `Generated`, expected one of `runtime`, `generated`, "
         "`declaration_dependency` at line 1 column 12"},
        {"no colon", R"({"generated" null})", "expected `:` at line 1 column 14"},
        {"ends after key", R"({"generated")", "EOF while parsing an object at line 1 column 12"},
        {"value false", R"({"generated":false})",
         "invalid type: boolean `false`, expected unit at line 1 column 18"},
        {"value object", R"({"generated":{}})",
         "invalid type: map, expected unit at line 1 column 13"},
        {"brace after colon", R"({"generated":})", "expected value at line 1 column 14"},
        {"word like null", R"({"generated":nul})", "expected ident at line 1 column 17"},
        {"ends after colon", R"({"generated":)", "EOF while parsing a value at line 1 column 13"},
        {"second member", R"({"generated":null,"runtime":null})",
         "expected value at line 1 column 17"},
        {"ends after value", R"({"generated":null)",
         "EOF while parsing an object at line 1 column 17"},
    };
    for (const Case& c : cases) {
        // The UsageKind overload of message_of reads the text as the enumeration alone, so the
        // positions count from the first character of the value.
        EXPECT_EQ(message_of<UsageKind>(c.input), c.expected) << c.name;
    }
}

// A record that nests itself, to place an enumeration value at any depth.
struct Chain {
    // An optional kind lets each link object carry only "next".
    std::optional<UsageKind> kind;
    // next may be omitted, so the innermost object can carry only "kind".
    std::vector<Chain> next;
};

}  // namespace
}  // namespace vesk::models

// Maps the keys "kind" and "next" to Chain's members. The defaulted markers are what let the
// generated chain leave out either key.
template <>
struct vesk::json::Record<vesk::models::Chain> {
    using R = vesk::models::Chain;
    static constexpr std::string_view name = "Chain";
    static constexpr auto fields = std::tuple{
        field("kind", &R::kind, optional_defaulted),
        field("next", &R::next, defaulted),
    };
};

namespace vesk::models {
namespace {

// The object form of an enumeration opens a nesting level of its own; the string form does not.
TEST(ScopeEnumerations, ObjectFormCountsTowardsTheNestingLimit) {
    // Each link is an object and an array; the last object and the enumeration object follow.
    auto chain = [](int links, std::string_view kind) {
        std::string text;
        for (int i = 0; i < links; ++i) {
            text += R"({"next":[)";
        }
        // The innermost object carries only the kind, either as a string or as the one-key object.
        text.append(R"({"kind":)").append(kind).append("}");
        // Closes each link's array and then its object, innermost first.
        for (int i = 0; i < links; ++i) {
            text += "]}";
        }
        return text;
    };
    // Each link opens two levels: an object and its "next" array. With 62 links that makes 124
    // levels; the innermost object is 125 and the enumeration object 126, which reads. With 63
    // links the enumeration object lands at 128 and the read fails. The string form in the same
    // place only reaches 127 and reads.
    const struct {
        std::string_view name;
        int links;
        std::string_view kind;
        std::string_view expected;
    } cases[] = {
        {"object at level 126", 62, R"({"runtime":null})", "<read>"},
        {"object at level 128", 63, R"({"runtime":null})", "recursion limit exceeded"},
        {"string at the same place", 63, R"("runtime")", "<read>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_without_position<Chain>(chain(c.links, c.kind)), c.expected) << c.name;
    }
}

TEST(ScopeRelations, Failures) {
    // A usage accepts through and enum_member either absent or null. A second through after a null
    // is a duplicate. The array form needs all five values.
    const Case usages[] = {
        {"neither optional", R"({"consumer":"c","declaration":"d","kind":"runtime"})", "<read>"},
        {"both optional null",
         R"({"consumer":"c","declaration":"d","kind":"runtime","through":null,"enum_member":null})",
         "<read>"},
        {"through twice, first null", R"({"through":null,"through":"x"})",
         "duplicate field `through`"},
        {"kind object with false", R"({"kind":{"generated":false}})",
         "invalid type: boolean `false`, expected unit"},
        {"kind object with second member", R"({"kind":{"generated":null,"runtime":null}})",
         "expected value"},
        {"kind null", R"({"consumer":"c","declaration":"d","kind":null})", "expected value"},
        {"array of four", R"(["c","d","runtime",null])",
         "invalid length 4, expected struct ScopeUsage with 5 elements"},
        {"array of six", R"(["c","d","runtime",null,null,null])", "trailing characters"},
    };
    for (const Case& c : usages) {
        EXPECT_EQ(message_without_position<ScopeUsage>(c.input), c.expected) << c.name;
    }
    // Unlike a usage's, a grant's through is required. Missing fields report the first one absent
    // in declared order, so resource is named before kind. A name from another enumeration is
    // refused like any unknown name.
    const Case grants[] = {
        {"without through", R"({"resource":"r","declaration":"d","kind":"expected_model"})",
         "missing field `through`"},
        {"without resource and kind", R"({"declaration":"d","through":"t"})",
         "missing field `resource`"},
        {"kind in other case", R"({"kind":"Expected_model"})",
         "unknown variant `Expected_model`, expected `expected_model`"},
        {"kind of another enumeration", R"({"kind":"global"})",
         "unknown variant `global`, expected `expected_model`"},
        {"array of three", R"(["r","d","t"])",
         "invalid length 3, expected struct ScopeGrant with 4 elements"},
    };
    for (const Case& c : grants) {
        EXPECT_EQ(message_without_position<ScopeGrant>(c.input), c.expected) << c.name;
    }
    // Keys belonging to another record are unknown here. The visibility array must hold its fourth
    // value, through, even though it may be null.
    const Case visibility[] = {
        {"key of another record", R"({"resource":"r","kind":"global"})",
         "unknown field `kind`, expected one of `resource`, `declaration`, `reason`, `through`"},
        {"reason null", R"({"reason":null})", "expected value"},
        {"array of three", R"(["r","d","global"])",
         "invalid length 3, expected struct ScopeVisibility with 4 elements"},
        {"null entry", "null", "invalid type: null, expected struct ScopeVisibility"},
    };
    for (const Case& c : visibility) {
        EXPECT_EQ(message_without_position<ScopeVisibility>(c.input), c.expected) << c.name;
    }
    // Empty strings are accepted for resource and declaration. A comma before the closing bracket
    // fails on its own message rather than as a length error.
    const Case inaccessible[] = {
        {"empty texts", R"(["","","private_owner"])", "<read>"},
        {"array of two", R"(["r","d"])",
         "invalid length 2, expected struct ScopeInaccessible with 3 elements"},
        {"array of four", R"(["r","d","private_owner",null])", "trailing characters"},
        {"trailing comma", R"(["r","d","private_owner",])", "trailing comma"},
        {"reason unknown", R"({"reason":"private"})",
         "unknown variant `private`, expected one of `local_boundary`, `sibling_scope`, "
         "`descendant_scope`, `unrelated_scope`, `private_owner`, `unsupported_resource_kind`"},
    };
    for (const Case& c : inaccessible) {
        EXPECT_EQ(message_without_position<ScopeInaccessible>(c.input), c.expected) << c.name;
    }
}

TEST(ScopeDiagnostics, Failures) {
    const std::string codes =
        "one of `S001`, `S002`, `S003`, `S004`, `S005`, `S006`, `S007`, `S008`, `S009`, `S010`, "
        "`S011`, `S012`, `S013`, `S014`, `S015`, `S016`, `S017`, `S018`, `S019`, `S020`, `S021`, "
        "`S022`, `S023`, `S024`";
    const std::string s000 = "unknown variant `S000`, expected " + codes;
    const std::string s025 = "unknown variant `S025`, expected " + codes;
    const std::string lower = "unknown variant `s001`, expected " + codes;
    const Case cases[] = {
        {"required only", R"({"code":"S001","message":"","severity":"error"})", "<read>"},
        {"line zero and beyond 32 bits",
         R"({"code":"S001","message":"m","severity":"error","line":0,"column":4294967296})",
         "<read>"},
        {"code below range", R"({"code":"S000"})", s000},
        {"code above range", R"({"code":"S025"})", s025},
        {"code lower case", R"({"code":"s001"})", lower},
        {"code null", R"({"code":null})", "expected value"},
        {"severity null", R"({"severity":null})", "expected value"},
        {"severity unknown", R"({"severity":"info"})",
         "unknown variant `info`, expected `error` or `warning`"},
        {"line negative", R"({"line":-1})", "invalid value: integer `-1`, expected u64"},
        {"line string", R"({"line":"1"})", "invalid type: string \"1\", expected u64"},
        {"line exponent", R"({"line":1e3})", "invalid type: floating point `1000.0`, expected u64"},
        {"missing severity", R"({"code":"S001","message":"m"})", "missing field `severity`"},
        {"array of seven", R"(["S001","m","error",null,null,null,null])",
         "invalid length 7, expected struct ScopeDiagnostic with 8 elements"},
        {"array of eight", R"(["S001","m","error",null,1,2,null,null])", "<read>"},
        {"array of nine", R"(["S001","m","error",null,null,null,null,null,null])",
         "trailing characters"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_without_position<ScopeDiagnostic>(c.input), c.expected) << c.name;
    }
}

// A malformed entry deep inside a list fails the whole index with its own message and position.
TEST(ScopeRelations, FailureInsideTheIndex) {
    // The first diagnostic is a valid eight-value array. The second is an object whose code is
    // outside S001 to S024, and its failure ends the whole read.
    auto index = read_scope_index(
        R"({"schema_version":2,"ownership_roots":[],"resources":[],"declarations":[],)"
        R"("usages":[],"grants":[],"visibility":[],"inaccessible":[],)"
        R"("diagnostics":[["S001","m","error",null,null,null,null,null],{"code":"S100"}],)"
        R"("complete":false,"completeness":[false,false,false,false,false,false]})");
    ASSERT_FALSE(index);
    EXPECT_TRUE(index.error().starts_with("unknown variant `S100`, expected one of `S001`"))
        << index.error();
    // Column 207 is counted from the start of the whole text and falls on the closing quote of
    // "S100", just as the name "Generated" reports its closing quote in ErrorSequence.
    EXPECT_TRUE(index.error().ends_with(" at line 1 column 207")) << index.error();
}

}  // namespace
}  // namespace vesk::models
