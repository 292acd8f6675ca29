// The record framework: object and array forms, presence kinds, aliases, maps, checks,
// enumerations, writing, and reading from an in-memory value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "records.hpp"

namespace {

using records::CacheConfig;
using records::Case;
using records::Column;
using records::Config;
using records::expect_failures;
using records::Fault;
using records::Index;
using records::OwnershipRoot;
using records::Request;
using records::ResourceKind;
using records::Rule;

// Reads each input as a T and requires its compact rewrite to equal expected. Because writing
// follows the declared fields, this tests reading and writing together.
template <class T>
void expect_round_trips(std::span<const Case> cases) {
    for (const Case& c : cases) {
        auto value = json::read<T>(c.input);
        // ASSERT inside this helper returns only from the helper, so a failed read skips the rest
        // of this table while the calling test goes on.
        ASSERT_TRUE(value) << c.name << ": " << value.error();
        EXPECT_EQ(json::write_compact(*value), c.expected) << c.name;
    }
}

// The expected-keys list for Fault, in the order its fields are declared.
constexpr std::string_view fault_keys =
    "one of `code`, `path`, `line`, `column`, `message`, `remediation`";

// Positions show when each check runs. A missing field is found at the closing brace, and a
// duplicate at its key's closing quote, before the value is read. An unknown key is found at the
// next non-blank byte after the key, and a bad value at its last byte.
TEST(Record, RequiredFieldFaults) {
    // In {"cod" :1} the colon is byte 7, the first byte after the key and its whitespace.
    const std::string unknown =
        "unknown field `cod`, expected " + std::string(fault_keys) + " at line 1 column 7";
    // Here the byte after the key and the space is the closing brace at byte 8, and it is taken as
    // the position all the same.
    const std::string unknown_before_brace =
        "unknown field `cod`, expected " + std::string(fault_keys) + " at line 1 column 8";
    // Only the first fault in reading order is reported, so a trailing comma wins over a missing
    // field. In the array form a seventh element is trailing text. With too few elements, the
    // reported length is the 0-based place of the first missing required field: 5 for remediation
    // and 0 for code.
    const Case cases[] = {
        {"not a record", "5",
         "invalid type: integer `5`, expected struct Fault at line 1 column 1"},
        {"null", "null", "invalid type: null, expected struct Fault at line 1 column 4"},
        {"string", "\"x\"", "invalid type: string \"x\", expected struct Fault at line 1 column 3"},
        {"missing after closing brace", "{\"code\":\"a\" }",
         "missing field `path` at line 1 column 13"},
        {"missing first in declaration order", "{\"remediation\":\"r\",\"path\":\"p\"}",
         "missing field `code` at line 1 column 30"},
        {"unknown after key and whitespace", "{\"cod\" :1}", unknown},
        {"unknown takes a following brace", "{\"cod\" }", unknown_before_brace},
        {"duplicate before its value", "{\"code\":\"a\",\"code\":}",
         "duplicate field `code` at line 1 column 18"},
        {"type error in field", "{\"code\" : 1}",
         "invalid type: integer `1`, expected a string at line 1 column 11"},
        {"value error in field", "{\"code\":\"a\",\"line\":-1}",
         "invalid value: integer `-1`, expected u64 at line 1 column 21"},
        {"first fault in document order", "{\"line\":\"x\",\"code\":}",
         "invalid type: string \"x\", expected u64 at line 1 column 11"},
        {"syntax fault before missing", "{\"code\":\"a\",}", "trailing comma at line 1 column 13"},
        {"array form short", "[\"a\",\"b\",1,2,\"m\"]",
         "invalid length 5, expected struct Fault with 6 elements at line 1 column 17"},
        {"array form empty", "[ ]",
         "invalid length 0, expected struct Fault with 6 elements at line 1 column 3"},
        {"array form long", "[\"a\",\"b\",1,2,\"m\",\"r\", 7]",
         "trailing characters at line 1 column 23"},
        {"array form trailing comma", "[\"a\",\"b\",1,2,\"m\",\"r\",]",
         "trailing comma at line 1 column 22"},
        {"array form element type", "[\"a\",\"b\",1,-2]",
         "invalid value: integer `-2`, expected u64 at line 1 column 13"},
    };
    expect_failures<Fault>(cases);
}

// Whatever the input order or form, both cases come out as the same object, with fields in
// declared order.
TEST(Record, WritesInDeclaredOrder) {
    const Case cases[] = {
        {"object form",
         R"({"remediation":"r","message":"m","column":2,"line":1,"path":"p","code":"c"})",
         R"({"code":"c","path":"p","line":1,"column":2,"message":"m","remediation":"r"})"},
        {"array form", R"(["c","p",1,2,"m","r"])",
         R"({"code":"c","path":"p","line":1,"column":2,"message":"m","remediation":"r"})"},
    };
    expect_round_trips<Fault>(cases);
}

// Rule mixes required, defaulted and optional_defaulted fields; OwnershipRoot and Column below
// cover the remaining kinds and aliases.
TEST(Record, PresenceKinds) {
    // Absent defaulted fields take the struct's member initializers. An optional_defaulted field
    // that is absent or null is written as null.
    const Case accepted[] = {
        {"defaults", R"({"fingerprint":"f","code":"c"})",
         R"({"code":"c","enabled_by_default":false,"source":null,"source_line":0,"fingerprint":"f"})"},
        {"optional null is none", R"({"code":"c","source":null,"fingerprint":"f"})",
         R"({"code":"c","enabled_by_default":false,"source":null,"source_line":0,"fingerprint":"f"})"},
        {"array form defaults past the end", R"(["c",true,"s",9,"f"])",
         R"({"code":"c","enabled_by_default":true,"source":"s","source_line":9,"fingerprint":"f"})"},
    };
    expect_round_trips<Rule>(accepted);

    // A defaulted field takes its default only when absent: null is a type fault, at column 37
    // where null ends. A null still marks the field as given. For ["c"] the reported length is 4,
    // the 0-based place of fingerprint, because the defaulted places before it may be missing.
    const Case rejected[] = {
        {"null on a defaulted field", R"({"code":"c","enabled_by_default":null})",
         "invalid type: null, expected a boolean at line 1 column 37"},
        {"null still counts as given", R"({"source":null,"source":"x"})",
         "duplicate field `source` at line 1 column 23"},
        {"short array names the first required position", R"(["c"])",
         "invalid length 4, expected struct Rule with 5 elements at line 1 column 5"},
        {"missing required", R"({"code":"c"})", "missing field `fingerprint` at line 1 column 12"},
    };
    expect_failures<Rule>(rejected);

    // An optional field may be absent from an object, but in an array it needs its element.
    auto root = json::read<OwnershipRoot>(R"({"path":"p"})");
    ASSERT_TRUE(root) << root.error();
    // The absent optional field is left empty.
    EXPECT_FALSE(root->resource_kind);
    // With exactly two keys the message joins them with "or" instead of "one of".
    const Case roots[] = {
        {"optional short array", R"(["p"])",
         "invalid length 1, expected struct OwnershipRoot with 2 elements at line 1 column 5"},
        {"two keys listed with or", R"({"kind":1})",
         "unknown field `kind`, expected `path` or `resource_kind` at line 1 column 7"},
        {"null optional then repeated", R"({"resource_kind":null,"resource_kind":"test"})",
         "duplicate field `resource_kind` at line 1 column 37"},
    };
    expect_failures<OwnershipRoot>(roots);
    // An explicit null fills the array place and leaves the optional empty.
    auto with_null = json::read<OwnershipRoot>(R"(["p",null])");
    ASSERT_TRUE(with_null) << with_null.error();
    EXPECT_FALSE(with_null->resource_kind);
}

// Column's type field also accepts data_type. Either name marks the field as given, so using both,
// in either order, is a duplicate.
TEST(Record, Aliases) {
    // The alias gives no extra array place, and writing uses only the field's own key.
    const Case accepted[] = {
        {"alias fills the field", R"({"name":"id","data_type":"INT"})",
         R"({"name":"id","type":"INT","nullable":null,"audit_count":0})"},
        {"empty object", "{}", R"({"name":"","type":"","nullable":null,"audit_count":0})"},
        {"array form has four places", R"(["id","INT",false,3])",
         R"({"name":"id","type":"INT","nullable":false,"audit_count":3})"},
    };
    expect_round_trips<Column>(accepted);
    // In the key list of the message, data_type sits just before type, next to its own field.
    const Case rejected[] = {
        {"alias then key", R"({"data_type":"a","type":"b"})",
         "duplicate field `type` at line 1 column 23"},
        {"key then alias", R"({"type":"a","data_type":"b"})",
         "duplicate field `type` at line 1 column 23"},
        {"aliases sorted within their field", R"({"Type":"a"})",
         "unknown field `Type`, expected one of `name`, `data_type`, `type`, `nullable`, "
         "`audit_count` at line 1 column 7"},
        {"five elements", R"(["id","INT",false,3,4])", "trailing characters at line 1 column 21"},
    };
    expect_failures<Column>(rejected);
}

// Config initialises cache with enabled = true, while CacheConfig itself defaults enabled to
// false. An absent cache takes Config's value, but a cache that is given fills its own absent keys
// from CacheConfig.
TEST(Record, DefaultsBelongToTheEnclosingField) {
    // Map keys come out in std::map byte order, so "B" precedes "a" and "b", and the repeated "b"
    // keeps its last value 3. The inner rule_options map is sorted too (a before z), while objects
    // inside a json::Value keep their input order, as q before p shows.
    const Case cases[] = {
        {"absent cache takes the configured default", "{}",
         R"({"select":[],"thresholds":{},"rule_options":{},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":true,"require_cacheable":false}})"},
        {"empty array is the default too", "[]",
         R"({"select":[],"thresholds":{},"rule_options":{},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":true,"require_cacheable":false}})"},
        {"given cache reads absent keys as false", R"({"cache":{"require_cacheable":true}})",
         R"({"select":[],"thresholds":{},"rule_options":{},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":false,"require_cacheable":true}})"},
        {"given cache as empty array", R"({"cache":[]})",
         R"({"select":[],"thresholds":{},"rule_options":{},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":false,"require_cacheable":false}})"},
        {"map keeps last value in byte order", R"({"thresholds":{"b":1,"a":2,"b":3,"B":4}})",
         R"({"select":[],"thresholds":{"B":4,"a":2,"b":3},"rule_options":{},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":true,"require_cacheable":false}})"},
        {"inner maps are ordered, values keep their order",
         R"({"rule_options":{"X":{"z":1.0,"a":[1,{"q":null,"p":-1}]}}})",
         R"({"select":[],"thresholds":{},"rule_options":{"X":{"a":[1,{"q":null,"p":-1}],"z":1.0}},"sql_tests":{"pipeline_directory":"pipelines"},"cache":{"enabled":true,"require_cacheable":false}})"},
    };
    expect_round_trips<Config>(cases);

    // 4294967296 is 2^32, one past the u32 maximum, so it is a range fault rather than a type
    // fault. Null is refused for a defaulted record, list or string alike.
    const Case rejected[] = {
        {"null nested record", R"({"cache":null})",
         "invalid type: null, expected struct CacheConfig at line 1 column 13"},
        {"map value range", R"({"thresholds":{"a":4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
        {"map type", R"({"thresholds":[]})",
         "invalid type: sequence, expected a map at line 1 column 14"},
        {"list element type", R"({"select":["a",1]})",
         "invalid type: integer `1`, expected a string at line 1 column 16"},
        {"list of null", R"({"select":null})",
         "invalid type: null, expected a sequence at line 1 column 14"},
        {"one key listed alone", R"({"sql_tests":{"dir":"x"}})",
         "unknown field `dir`, expected `pipeline_directory` at line 1 column 19"},
        {"nested record too long", R"({"cache":[true,false,true]})",
         "trailing characters at line 1 column 22"},
        {"null in nested text", R"({"sql_tests":{"pipeline_directory":null}})",
         "invalid type: null, expected a string at line 1 column 39"},
    };
    expect_failures<Config>(rejected);
}

// The schema_version check runs as soon as its value is read, before any later text is looked at,
// so a broken tail is never reached.
TEST(Record, ChecksFailRightAfterTheirValue) {
    // The fault sits on the number's last byte (column 19) when a comma follows. It sits on the
    // closing brace or bracket when the value ends the record (columns 21 and 3). A string "2"
    // fails as a type fault, not with the check's message.
    const Case cases[] = {
        {"wrong version before later faults", R"({"schema_version":3,"roots":[{"x":1}],)",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 19"},
        {"wrong version closing the object", R"({"schema_version":3 })",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 21"},
        {"earlier faults come first", R"({"roots":[{}],"schema_version":3})",
         "missing field `path` at line 1 column 12"},
        {"type error is not a version fault", R"({"schema_version":"2"})",
         "invalid type: string \"2\", expected u32 at line 1 column 21"},
        {"array form", "[3]",
         "unsupported scope metadata schema version 3; expected 2 at line 1 column 3"},
        {"array form short", "[2]",
         "invalid length 1, expected struct Index with 3 elements at line 1 column 3"},
        {"array form long", R"([2,[],true,1])", "trailing characters at line 1 column 12"},
        {"missing version named first", R"({"complete":true})",
         "missing field `schema_version` at line 1 column 17"},
    };
    expect_failures<Index>(cases);
    // Array forms nest: the single root is itself an array, and its kind uses the enum's one-key
    // object form.
    auto index = json::read<Index>(R"([2,[["p",{"function":null}]],true])");
    ASSERT_TRUE(index) << index.error();
    ASSERT_EQ(index->roots.size(), 1u);
    EXPECT_EQ(index->roots[0].resource_kind, ResourceKind::function);
}

TEST(Record, Enumerations) {
    EXPECT_EQ(json::to_text(ResourceKind::function), "function");
    // parse_enum matches names exactly, so a name that differs only in case gives no value.
    EXPECT_EQ(json::parse_enum<ResourceKind>("test"), ResourceKind::test);
    EXPECT_EQ(json::parse_enum<ResourceKind>("Test"), std::nullopt);
    EXPECT_EQ(json::write_compact(ResourceKind::model), R"("model")");

    // The one-key object form with a null value reads like the bare name and is written back as
    // the plain string.
    const Case accepted[] = {
        {"name", R"("test")", R"("test")"},
        {"object form", R"({ "function" : null })", R"("function")"},
    };
    expect_round_trips<ResourceKind>(accepted);

    // Only a string, or an object whose single key has a null value, is accepted. Any other start
    // gets "expected value" at its first byte, and a second key fails at its comma, column 13.
    const Case rejected[] = {
        {"unknown name", R"("Model" )",
         "unknown variant `Model`, expected one of `model`, `test`, `function` at line 1 column 7"},
        {"null", "null", "expected value at line 1 column 1"},
        {"number", " 5", "expected value at line 1 column 2"},
        {"array", "[\"model\"]", "expected value at line 1 column 1"},
        {"unknown key", R"({"nope":null})",
         "unknown variant `nope`, expected one of `model`, `test`, `function` at line 1 column 7"},
        {"non-null value", R"({"model":1})",
         "invalid type: integer `1`, expected unit at line 1 column 10"},
        {"second key", R"({"model":null,"test":null})", "expected value at line 1 column 13"},
        {"cut after value", R"({"model":null)", "EOF while parsing an object at line 1 column 13"},
        {"empty object", "{}", "expected value at line 1 column 2"},
        {"missing colon", R"({"model" null})", "expected `:` at line 1 column 10"},
    };
    expect_failures<ResourceKind>(rejected);
}

// Every Request field is defaulted, so {} builds defaults all the way down. The nested Index gets
// schema_version 2 from its initializer even though that field is required in Index text, and
// Config keeps cache.enabled true.
TEST(Record, WholeRequestDefaultsAndOptionalNull) {
    auto empty = json::read<Request>("{}");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(empty->version, 1u);
    EXPECT_EQ(empty->index.schema_version, 2u);
    EXPECT_TRUE(empty->config.cache.enabled);
    EXPECT_FALSE(empty->fingerprint);

    // The array form may stop early: columns is left off, and the null fills fingerprint as empty.
    auto given = json::read<Request>(R"([7, {}, [2, [], false], null])");
    ASSERT_TRUE(given) << given.error();
    EXPECT_EQ(given->version, 7u);
    EXPECT_FALSE(given->fingerprint);

    const Case rejected[] = {
        {"null for a defaulted record", R"({"index":null})",
         "invalid type: null, expected struct Index at line 1 column 13"},
        {"thirteenth value", R"([1,{},[2,[],false],null,[],0])",
         "trailing characters at line 1 column 28"},
        {"nested check inside request", "{\n  \"index\": {\"schema_version\": 5,\n",
         "unsupported scope metadata schema version 5; expected 2 at line 2 column 31"},
    };
    expect_failures<Request>(rejected);
}

// to_value and the compact writer must agree, and reading the written text back must give an equal
// Value. The escaped NUL, the float and the negative number check that this holds for such values.
TEST(Record, ToValueMatchesCompactText) {
    auto request = json::read<Request>(
        R"({"columns":[{"name":"a","data_type":"T","nullable":true}],"fingerprint":"",
            "config":{"rule_options":{"X":{"b":[1.5,-2],"a":"\u0000"}}}})");
    ASSERT_TRUE(request) << request.error();
    const json::Value value = json::to_value(*request);
    EXPECT_EQ(json::write_compact(value), json::write_compact(*request));
    auto reread = json::read_value(json::write_compact(*request));
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, value);
}

// from_value reports the same kinds of fault as text reading, but without the position suffix. A
// long array reports its full length with "expected fewer elements" where text reading says
// trailing characters, and a whole float such as 1.0 is not accepted for a u64.
TEST(Record, FromValueHasNoPositions) {
    const Case cases[] = {
        {"not a list", "5", "invalid type: integer `5`, expected a sequence"},
        {"unknown key", R"([{"cod":1}])",
         "unknown field `cod`, expected one of `code`, `path`, `line`, `column`, `message`, "
         "`remediation`"},
        {"short array", R"([["a","b",1,2,"m"]])",
         "invalid length 5, expected struct Fault with 6 elements"},
        {"long array", R"([["a","b",1,2,"m","r","x"]])",
         "invalid length 7, expected fewer elements in array"},
        {"much longer array", R"([["a","b",1,2,"m","r",[[]],{"q":[1]},3]])",
         "invalid length 9, expected fewer elements in array"},
        {"float line", R"([{"code":"c","path":"p","line":1.0}])",
         "invalid type: floating point `1.0`, expected u64"},
        {"missing", R"([{"code":"c"}])", "missing field `path`"},
    };
    // Each input is valid JSON; only converting it into a list of Fault must fail.
    for (const Case& c : cases) {
        auto value = json::read_value(c.input);
        ASSERT_TRUE(value) << c.name;
        auto faults = json::from_value<std::vector<Fault>>(*value);
        ASSERT_FALSE(faults) << c.name;
        EXPECT_EQ(faults.error(), c.expected) << c.name;
    }
    // A Fault in object form and one in array form can sit in the same list.
    auto good = json::read_value(R"([{"code":"c","path":"p","line":1,"column":2,"message":"m",
                                     "remediation":"r"},["c","p",3,4,"m","r"]])");
    ASSERT_TRUE(good);
    auto faults = json::from_value<std::vector<Fault>>(*good);
    ASSERT_TRUE(faults) << faults.error();
    ASSERT_EQ(faults->size(), 2u);
    EXPECT_EQ((*faults)[1].column, 4u);
}

}  // namespace
