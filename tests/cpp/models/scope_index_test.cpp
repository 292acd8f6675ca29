// The scope index root: its default, a full index in both forms, the schema-version test and the
// failures of the root, its completeness flags, ownership roots and resources.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "models/scope/index.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// An index whose every list holds an entry, in object form and then the same in array form.
constexpr std::string_view full_object = R"({
  "schema_version": 2,
  "ownership_roots": [{"path": "models/sales", "resource_kind": "model"}, {"path": "tests"}],
  "resources": [
    {"identity": "model.orders", "kind": "model", "name": "orders",
     "path": "models/sales/orders.sql", "ownership_root": "models/sales",
     "ownership_root_kind": null},
    {"identity": "fn.f", "kind": {"function": null}, "name": "f", "path": "functions/f.sql",
     "ownership_root": "functions", "ownership_root_kind": "function"}
  ],
  "declarations": [
    {"identity": "enum.status", "kind": "enum", "name": "status", "owner": "sales",
     "path": "models/sales/enums/status.sql", "line": 3, "column": 1, "scope": "inherited",
     "role": "enums", "visibility": "public", "role_root": "models/sales/enums",
     "bucket_path": "orders/state", "ownership_root": "models/sales",
     "owning_path": "models/sales",
     "metadata": {"enum": {"members": [{"name": "open"}, {"name": ""}], "scalar_type": "TEXT"}}}
  ],
  "usages": [{"consumer": "model.orders", "declaration": "enum.status",
              "kind": "declaration_dependency", "through": null, "enum_member": "open"}],
  "grants": [{"resource": "test.t", "declaration": "enum.status", "through": "model.orders",
              "kind": "expected_model"}],
  "visibility": [{"resource": "model.orders", "declaration": "enum.status",
                  "reason": "inherited_ancestor"}],
  "inaccessible": [{"resource": "model.other", "declaration": "enum.status",
                    "reason": "sibling_scope"}],
  "diagnostics": [{"code": "S024", "message": "m", "severity": "warning", "line": 4294967296}],
  "complete": true,
  "completeness": {"promotion_impact": false, "discovery": true, "static_visibility": false,
                   "runtime_usage": true, "relationships": false, "placement": true}
})";

// The same index in array form: eleven root values in the order schema_version, ownership_roots,
// resources, declarations, usages, grants, visibility, inaccessible, diagnostics, complete,
// completeness. Each record is also in array form. Optional members that the object form left out
// must stand here as null, as in the visibility entry's fourth value and the diagnostic's null
// values. The metadata array stops after enum, so the constant stays absent.
constexpr std::string_view full_array = R"([
  2,
  [["models/sales", "model"], ["tests", null]],
  [["model.orders", "model", "orders", "models/sales/orders.sql", "models/sales", null],
   ["fn.f", {"function": null}, "f", "functions/f.sql", "functions", "function"]],
  [["enum.status", "enum", "status", "sales", "models/sales/enums/status.sql", 3, 1, "inherited",
    "enums", "public", "models/sales/enums", "orders/state", "models/sales", "models/sales",
    [null, [[["open"], [""]], "TEXT"]]]],
  [["model.orders", "enum.status", "declaration_dependency", null, "open"]],
  [["test.t", "enum.status", "model.orders", "expected_model"]],
  [["model.orders", "enum.status", "inherited_ancestor", null]],
  [["model.other", "enum.status", "sibling_scope"]],
  [["S024", "m", "warning", null, 4294967296, null, null, null]],
  true,
  [true, false, true, false, true, false]
])";

// Builds by hand the value that both forms must read to. schema_version keeps its default of 2,
// which DefaultIsVersionTwoAndEmpty checks.
ScopeIndexFacts full_index() {
    ScopeIndexFacts index;
    // The second root has no kind, matching the object {"path":"tests"} where resource_kind is
    // omitted, and the null in the array form.
    index.ownership_roots = {{"models/sales", ResourceKind::Model}, {"tests", std::nullopt}};
    // The first resource's ownership_root_kind is empty, from an explicit null in both forms. The
    // second resource reads its kind Function from the one-key object form and its root kind from
    // the plain text "function".
    index.resources = {
        {"model.orders", ResourceKind::Model, "orders", "models/sales/orders.sql", "models/sales",
         std::nullopt},
        {"fn.f", ResourceKind::Function, "f", "functions/f.sql", "functions",
         ResourceKind::Function},
    };
    ScopeDeclaration status;
    status.identity = "enum.status";
    status.kind = DeclarationKind::Enum;
    status.name = "status";
    status.owner = "sales";
    status.path = "models/sales/enums/status.sql";
    status.line = 3;
    status.column = 1;
    status.scope = ScopeKind::Inherited;
    status.role = "enums";
    status.visibility = "public";
    status.role_root = "models/sales/enums";
    status.bucket_path = "orders/state";
    status.ownership_root = "models/sales";
    status.owning_path = "models/sales";
    // The second member's empty name is kept as an empty string, not treated as absent.
    status.metadata.enum_ = ScopeEnumMetadata{{{"open"}, {""}}, "TEXT"};
    index.declarations = {status};
    index.usages = {
        {"model.orders", "enum.status", UsageKind::DeclarationDependency, std::nullopt, "open"}};
    index.grants = {{"test.t", "enum.status", "model.orders", GrantKind::ExpectedModel}};
    index.visibility = {
        {"model.orders", "enum.status", VisibilityReason::InheritedAncestor, std::nullopt}};
    index.inaccessible = {{"model.other", "enum.status", InaccessibleReason::SiblingScope}};
    // Fields not set here stay at their defaults. These must equal the nulls of the array form and
    // the keys omitted from the object form.
    ScopeDiagnostic diagnostic;
    diagnostic.code = ScopeDiagnosticCode::S024;
    diagnostic.message = "m";
    diagnostic.severity = DiagnosticSeverity::Warning;
    // 4294967296 is one past the u32 range, so the diagnostic line must be held in more than 32
    // bits; the diagnostic failures name u64 for it.
    diagnostic.line = 4294967296;
    index.diagnostics = {diagnostic};
    index.complete = true;
    // The flags follow declared order: discovery, static_visibility, runtime_usage, relationships,
    // placement, promotion_impact. That is why the object form's keys, given in another order, and
    // the array [true,false,true,false,true,false] both yield this value.
    index.completeness = {true, false, true, false, true, false};
    return index;
}

TEST(ScopeIndex, DefaultIsVersionTwoAndEmpty) {
    // A default index has version 2, every list empty and every flag false, which is also what an
    // index whose scan covered nothing would hold.
    const ScopeIndexFacts index;
    EXPECT_EQ(index.schema_version, 2u);
    EXPECT_TRUE(index.ownership_roots.empty() && index.resources.empty() &&
                index.declarations.empty() && index.usages.empty() && index.grants.empty() &&
                index.visibility.empty() && index.inaccessible.empty() &&
                index.diagnostics.empty());
    EXPECT_FALSE(index.complete);
    EXPECT_EQ(index.completeness, (ScopeCompleteness{false, false, false, false, false, false}));
}

// Each form is compared with the hand-built value rather than with the other form. So a difference
// that both readers shared would still show.
TEST(ScopeIndex, FullIndexReadsTheSameInBothForms) {
    auto object = read_scope_index(full_object);
    ASSERT_TRUE(object) << object.error();
    EXPECT_EQ(*object, full_index());
    auto array = read_scope_index(full_array);
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(*array, full_index());
}

TEST(ScopeIndex, ListsKeepTheirOrderAndRepeats) {
    // The text mixes forms, with the root as an object and the resources as arrays. All three
    // resources share the identity "x", and the list keeps them in input order with no duplicate
    // check.
    auto index = read_scope_index(R"({"schema_version":2,"ownership_roots":[],
        "resources":[["x","test","f","p","r",null],["x","function","f","p2","r",null],
                     ["x","function","f","p3","r",null]],
        "declarations":[],"usages":[],"grants":[],"visibility":[],"inaccessible":[],
        "diagnostics":[],"complete":true,"completeness":[false,false,false,false,false,false]})");
    ASSERT_TRUE(index) << index.error();
    ASSERT_EQ(index->resources.size(), 3u);
    EXPECT_EQ(index->resources[0].kind, ResourceKind::Test);
    EXPECT_EQ(index->resources[1].path, "p2");
    EXPECT_EQ(index->resources[2].path, "p3");
    // `complete` is kept as given, never compared with the flags.
    EXPECT_TRUE(index->complete);
}

// The version is tested the moment it is read: whatever follows is not looked at, whatever came
// before has been read and fails first.
TEST(ScopeIndex, SchemaVersionFailures) {
    const Case cases[] = {
        {"three then closing brace", R"({"schema_version":3})",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 20"},
        {"three before malformed keys", R"({"schema_version":3,"resources":5,"bogus":1})",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 19"},
        {"zero", R"({ "schema_version" : 0 , "complete": null})",
         "unsupported scope metadata schema version 0; expected 2 at line 1 column 23"},
        {"largest u32", R"({"schema_version":4294967295})",
         "unsupported scope metadata schema version 4294967295; expected 2 at line 1 column 29"},
        {"array form", "[3]",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 3"},
        {"array form before bad values", R"([3, "x", null])",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 4"},
        {"on a later line", "{\n  \"schema_version\": 7\n}",
         "unsupported scope metadata schema version 7; expected 2 at line 3 column 1"},
        {"earlier key fails first",
         R"({"resources":[{"identity":"a","kind":"model","path":"p","ownership_root":"r"}],)"
         R"("schema_version":3})",
         "missing field `name` at line 1 column 77"},
        {"string", R"({"schema_version":"2"})",
         "invalid type: string \"2\", expected u32 at line 1 column 21"},
        {"fraction", R"({"schema_version":2.5})",
         "invalid type: floating point `2.5`, expected u32 at line 1 column 21"},
        {"exponent", R"({"schema_version":2e0})",
         "invalid type: floating point `2.0`, expected u32 at line 1 column 21"},
        {"negative", R"({"schema_version":-1})",
         "invalid value: integer `-1`, expected u32 at line 1 column 20"},
        {"above u32", R"({"schema_version":4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
        {"null", R"({"schema_version":null})",
         "invalid type: null, expected u32 at line 1 column 22"},
        {"repeated, both two", R"({"schema_version":2,"schema_version":2})",
         "duplicate field `schema_version` at line 1 column 36"},
    };
    // These messages keep their positions, unlike the tables that strip them.
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_scope_index(c.input)), c.expected) << c.name;
    }
}

// Every object here starts with a valid version 2, so the version check passes and the later keys
// are the ones that fail. Missing root keys are named in declared order: usages is reported before
// completeness.
TEST(ScopeIndex, RootFailures) {
    const std::string all_keys =
        "one of `schema_version`, `ownership_roots`, `resources`, `declarations`, `usages`, "
        "`grants`, `visibility`, `inaccessible`, `diagnostics`, `complete`, `completeness`";
    // Keys match case-sensitively. "Schema_version" is unknown, and the message lists all eleven
    // root keys.
    const std::string unknown = "unknown field `Schema_version`, expected " + all_keys;
    // Despite its name, this text is an array of twelve values: the version, eight empty lists,
    // complete, the completeness flags in object form and a trailing null. The twelfth value gives
    // "trailing characters", and the object inside the array shows that the two forms may be
    // mixed.
    const std::string eleven_nulls =
        "[2,[],[],[],[],[],[],[],[],false," +
        std::string(R"({"discovery":false,"static_visibility":false,)") +
        R"("runtime_usage":false,"relationships":false,)" +
        R"("placement":false,"promotion_impact":false},null])";
    // Empty input fails with an EOF message rather than a type message. A bare number or null at
    // the root fails as a type mismatch against ScopeIndexFacts.
    const Case cases[] = {
        {"null", "null", "invalid type: null, expected struct ScopeIndexFacts"},
        {"number", "2", "invalid type: integer `2`, expected struct ScopeIndexFacts"},
        {"empty text", "", "EOF while parsing a value"},
        {"empty object", "{}", "missing field `schema_version`"},
        {"version only", R"({"schema_version":2})", "missing field `ownership_roots`"},
        {"no usages and no completeness",
         R"({"schema_version":2,"ownership_roots":[],"resources":[],"declarations":[],)"
         R"("grants":[],"visibility":[],"inaccessible":[],"diagnostics":[],"complete":false})",
         "missing field `usages`"},
        {"no completeness",
         R"({"schema_version":2,"ownership_roots":[],"resources":[],"declarations":[],)"
         R"("usages":[],"grants":[],"visibility":[],"inaccessible":[],"diagnostics":[],)"
         R"("complete":false})",
         "missing field `completeness`"},
        {"unknown key names every key", R"({"Schema_version":2})", unknown},
        {"array of one", "[2]",
         "invalid length 1, expected struct ScopeIndexFacts with 11 elements"},
        {"array of twelve", eleven_nulls, "trailing characters"},
        {"list of null", R"({"schema_version":2,"resources":null})",
         "invalid type: null, expected a sequence"},
        {"complete as text", R"({"schema_version":2,"complete":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {"completeness with extra key", R"({"schema_version":2,"completeness":{"coverage":true}})",
         "unknown field `coverage`, expected one of `discovery`, `static_visibility`, "
         "`runtime_usage`, `relationships`, `placement`, `promotion_impact`"},
        {"completeness of five",
         R"({"schema_version":2,"completeness":[true,true,true,true,true]})",
         "invalid length 5, expected struct ScopeCompleteness with 6 elements"},
        {"completeness flag of null",
         R"({"schema_version":2,"completeness":[true,true,true,true,true,null]})",
         "invalid type: null, expected a boolean"},
        {"completeness missing flag", R"({"schema_version":2,"completeness":{"discovery":true}})",
         "missing field `static_visibility`"},
        {"completeness of null", R"({"schema_version":2,"completeness":null})",
         "invalid type: null, expected struct ScopeCompleteness"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(without_position(message_of(read_scope_index(c.input))), c.expected) << c.name;
    }
}

// Reads `entries` as the list `list` of an index whose other lists are empty.
std::string entry_message(std::string_view list, std::string_view entries) {
    // The version comes first so that its check passes before any list is read. complete and
    // completeness are filled in, so only the chosen list can make the read fail.
    std::string text = R"({"schema_version":2,"complete":false,)"
                       R"("completeness":[false,false,false,false,false,false])";
    // Each of the eight lists gets "[]" unless its name equals list, in which case it gets
    // entries.
    for (std::string_view name : {"ownership_roots", "resources", "declarations", "usages",
                                  "grants", "visibility", "inaccessible", "diagnostics"}) {
        text.append(",\"").append(name).append("\":");
        text.append(name == list ? entries : "[]");
    }
    text.append("}");
    // Returns the first error with its position removed, or the success marker that the tables
    // expect.
    return without_position(message_of(read_scope_index(text)));
}

TEST(ScopeIndex, OwnershipRootsAndResources) {
    // The object form of a root may omit resource_kind or give it as null, but the array form must
    // hold both values. A key repeated after a null is still a duplicate, and the record's own key
    // is "resource_kind", not "kind".
    const Case roots[] = {
        {"path only", R"([{"path":"a"}])", "<read>"},
        {"kind null", R"([{"path":"a","resource_kind":null}])", "<read>"},
        {"kind twice, first null", R"([{"path":"a","resource_kind":null,"resource_kind":"model"}])",
         "duplicate field `resource_kind`"},
        {"unknown key", R"([{"path":"a","kind":"model"}])",
         "unknown field `kind`, expected `path` or `resource_kind`"},
        {"array of one", R"([["a"]])",
         "invalid length 1, expected struct ScopeOwnershipRoot with 2 elements"},
        {"array of three", R"([["a",null,null]])", "trailing characters"},
        {"string entry", R"(["a"])",
         "invalid type: string \"a\", expected struct ScopeOwnershipRoot"},
        {"path null", R"([{"path":null}])", "invalid type: null, expected a string"},
    };
    for (const Case& c : roots) {
        EXPECT_EQ(entry_message("ownership_roots", c.input), c.expected) << c.name;
    }
    // A null or numeric resource kind fails with "expected value", as for any enumeration. In the
    // last case the list is read in order and the first bad entry wins: the integer ownership_root
    // of the second entry fails before the short third entry is reached.
    const Case resources[] = {
        {"ownership root kind null", R"([["i","model","n","p","r",null]])", "<read>"},
        {"kind null", R"([{"identity":"i","kind":null}])", "expected value"},
        {"kind upper case", R"([{"identity":"i","kind":"Model"}])",
         "unknown variant `Model`, expected one of `model`, `test`, `scenario`, `hook`, "
         "`function`, `audit`, `source`"},
        {"kind number", R"([{"identity":"i","kind":2}])", "expected value"},
        {"missing name", R"([{"identity":"i","kind":"model","path":"p","ownership_root":"r"}])",
         "missing field `name`"},
        {"empty object", "[{}]", "missing field `identity`"},
        {"array of five", R"([["i","model","n","p","r"]])",
         "invalid length 5, expected struct ScopeResource with 6 elements"},
        {"unknown key", R"([{"identity":"i","Name":"n"}])",
         "unknown field `Name`, expected one of `identity`, `kind`, `name`, `path`, "
         "`ownership_root`, `ownership_root_kind`"},
        {"second of three fails",
         R"([["i","model","n","p","r",null],["i","model","n","p",5,null],["i","x"]])",
         "invalid type: integer `5`, expected a string"},
    };
    for (const Case& c : resources) {
        EXPECT_EQ(entry_message("resources", c.input), c.expected) << c.name;
    }
}

TEST(ScopeIndex, ResourceKindObjectForm) {
    // Spaces inside the one-key object form are allowed. An omitted ownership_root_kind reads as
    // empty, as a null does in the array case above.
    auto resource = json::read<ScopeResource>(
        R"({"identity":"i","kind":{ "scenario" : null },"name":"n","path":"p",)"
        R"("ownership_root":"r"})");
    ASSERT_TRUE(resource) << resource.error();
    EXPECT_EQ(resource->kind, ResourceKind::Scenario);
    EXPECT_FALSE(resource->ownership_root_kind.has_value());
}

}  // namespace
}  // namespace vesk::models
