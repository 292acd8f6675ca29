// Scope declarations and their metadata: presence of each field in both forms, the array-form
// lengths that name the first value that cannot be left out, and value errors.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "models/scope/declarations.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

// The nine required keys and nothing else.
constexpr std::string_view required_only =
    R"({"identity":"d","kind":"macro","name":"m","path":"macros/m.sql","line":0,"column":7,)"
    R"("scope":"private","ownership_root":"macros","metadata":{}})";

// Reads the nine required keys alone, then the same declaration in another key order, with every
// optional text given as null, the metadata as an empty array and the kind in its one-key object
// form {"macro":null}. The two reads must compare equal, so null and an absent key both leave the
// optional empty.
TEST(ScopeDeclaration, OptionalTextsAbsentOrNullReadTheSame) {
    auto bare = json::read<ScopeDeclaration>(required_only);
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->kind, DeclarationKind::Macro);
    EXPECT_EQ(bare->scope, ScopeKind::Private);
    EXPECT_EQ(bare->line, 0u);
    EXPECT_FALSE(bare->owner || bare->role || bare->visibility || bare->role_root ||
                 bare->bucket_path || bare->owning_path);
    // An empty metadata object reads as the default record, with no macro, enum or constant member
    // set.
    EXPECT_EQ(bare->metadata, ScopeDeclarationMetadata{});

    auto nulls = json::read<ScopeDeclaration>(
        R"({"metadata":[],"owner":null,"role":null,"visibility":null,"role_root":null,)"
        R"("bucket_path":null,"owning_path":null,"identity":"d","kind":{"macro":null},)"
        R"("name":"m","path":"macros/m.sql","line":0,"column":7,"scope":"private",)"
        R"("ownership_root":"macros"})");
    ASSERT_TRUE(nulls) << nulls.error();
    EXPECT_EQ(*nulls, *bare);
}

// The array form lists fifteen values in the key order shown by the unknown-field message in
// Failures: identity, kind, name, owner, path, line, column, scope, role, visibility, role_root,
// bucket_path, ownership_root, owning_path, metadata.
TEST(ScopeDeclaration, ArrayFormMatchesObjectForm) {
    auto object = json::read<ScopeDeclaration>(
        R"({"identity":"c","kind":"constant","name":"limit","owner":null,"path":"p.sql",)"
        R"("line":18446744073709551615,"column":2,"scope":"global","role":"_constants",)"
        R"("visibility":"v","role_root":"domain/_constants","bucket_path":"a/b",)"
        R"("ownership_root":"domain","owning_path":"domain/x",)"
        R"("metadata":{"macro":{"parameters":["a"],"dependencies":[],"source_digest":"d"},)"
        R"("enum":{"members":[],"scalar_type":"INT"}}})");
    ASSERT_TRUE(object) << object.error();
    // The nested metadata array holds macro, enum and constant in that order. Each member is
    // itself an array: macro as parameters, dependencies and source_digest, and enum as members
    // and scalar_type. The constant is null here.
    auto array = json::read<ScopeDeclaration>(
        R"(["c","constant","limit",null,"p.sql",18446744073709551615,2,"global","_constants",)"
        R"("v","domain/_constants","a/b","domain","domain/x",)"
        R"([[["a"],[],"d"],[[],"INT"],null]])");
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(*array, *object);
    // No metadata member is compared with the declaration's kind.
    EXPECT_EQ(object->kind, DeclarationKind::Constant);
    // Both macro and enum are set while the kind is Constant, and the read still succeeds.
    EXPECT_TRUE(object->metadata.macro && object->metadata.enum_ && !object->metadata.constant);
    // The largest u64, 18446744073709551615, reads in both forms; one more fails, as the column
    // case in Failures shows.
    EXPECT_EQ(object->line, 18446744073709551615u);
}

// A short array names the position of the first value that cannot be left out: `owner` and
// `owning_path` must stand (null allowed), the four container texts may be cut off.
TEST(ScopeDeclaration, ArrayFormLengths) {
    // Sixteen values, one for each of the fifteen positions plus one spare, so that the case of 16
    // can test trailing input. The first n values are joined into an array of length n.
    const std::string values[] = {
        R"("d")",      R"("macro")", R"("m")",    "null", R"("p")", "1",    "1",  R"("local")",
        R"("macros")", "null",       R"("root")", "null", R"("o")", "null", "{}", "0",
    };
    // Each row pairs a prefix length with the message it must give. For example, 8 values stop
    // just before role at position 8. Since role, visibility, role_root and bucket_path (positions
    // 8 to 11) may be cut off, the message names 12, ownership_root, which must stand. Lengths 10
    // and 12 therefore also report 12, while 3 reports 3 because owner may not be left out.
    const struct {
        std::size_t length;
        std::string_view expected;
    } cases[] = {
        {0, "invalid length 0, expected struct ScopeDeclaration with 15 elements"},
        {3, "invalid length 3, expected struct ScopeDeclaration with 15 elements"},
        {7, "invalid length 7, expected struct ScopeDeclaration with 15 elements"},
        {8, "invalid length 12, expected struct ScopeDeclaration with 15 elements"},
        {10, "invalid length 12, expected struct ScopeDeclaration with 15 elements"},
        {12, "invalid length 12, expected struct ScopeDeclaration with 15 elements"},
        {13, "invalid length 13, expected struct ScopeDeclaration with 15 elements"},
        {14, "invalid length 14, expected struct ScopeDeclaration with 15 elements"},
        {15, "<read>"},
        {16, "trailing characters"},
    };
    for (const auto& c : cases) {
        std::string text = "[";
        for (std::size_t i = 0; i < c.length; ++i) {
            // A comma goes before every value but the first, so length 0 gives "[]" and length 2
            // gives ["d","macro"].
            text.append(i > 0 ? "," : "").append(values[i]);
        }
        text += "]";
        // The count is streamed into the failure output so that a failing row shows which prefix
        // length broke.
        EXPECT_EQ(message_without_position<ScopeDeclaration>(text), c.expected)
            << c.length << " values";
    }
}

TEST(ScopeDeclaration, Failures) {
    // A missing field is reported for the first absent key in declared order. So the input lacking
    // both scope and metadata names only scope. A null kind or a numeric kind fails with a bare
    // "expected value", not with a type message.
    const Case cases[] = {
        {"empty object", "{}", "missing field `identity`"},
        {"no scope and no metadata",
         R"({"identity":"d","kind":"enum","name":"n","path":"p","line":1,"column":1,)"
         R"("ownership_root":"r"})",
         "missing field `scope`"},
        {"no metadata",
         R"({"identity":"d","kind":"enum","name":"n","path":"p","line":1,"column":1,)"
         R"("scope":"local","ownership_root":"r"})",
         "missing field `metadata`"},
        {"metadata null", R"({"metadata":null})",
         "invalid type: null, expected struct ScopeDeclarationMetadata"},
        {"extra key", R"({"identity":"d","comment":"x"})",
         "unknown field `comment`, expected one of `identity`, `kind`, `name`, `owner`, `path`, "
         "`line`, `column`, `scope`, `role`, `visibility`, `role_root`, `bucket_path`, "
         "`ownership_root`, `owning_path`, `metadata`"},
        {"role twice, first null", R"({"role":null,"role":"enums"})", "duplicate field `role`"},
        {"kind in upper case", R"({"kind":"Constant"})",
         "unknown variant `Constant`, expected one of `macro`, `enum`, `constant`"},
        {"kind null", R"({"kind":null})", "expected value"},
        {"kind number", R"({"kind":2})", "expected value"},
        {"scope unknown", R"({"scope":"public"})",
         "unknown variant `public`, expected one of `global`, `inherited`, `local`, `private`"},
        {"line negative", R"({"line":-1})", "invalid value: integer `-1`, expected u64"},
        {"line with fraction", R"({"line":3.0})",
         "invalid type: floating point `3.0`, expected u64"},
        {"column above u64", R"({"column":18446744073709551616})",
         "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {"owner number", R"({"owner":1})", "invalid type: integer `1`, expected a string"},
        {"name null", R"({"name":null})", "invalid type: null, expected a string"},
        {"string", R"("d")", "invalid type: string \"d\", expected struct ScopeDeclaration"},
    };
    // A number beyond the u64 range is taken as floating point. So 18446744073709551616 fails as
    // the float 1.8446744073709552e+19, not as an out-of-range integer. A null role followed by a
    // second role still counts as a duplicate.
    for (const Case& c : cases) {
        EXPECT_EQ(message_without_position<ScopeDeclaration>(c.input), c.expected) << c.name;
    }
}

TEST(ScopeDeclaration, MetadataRecords) {
    // The metadata array takes zero to three values; members cut off at the end read as absent,
    // and a fourth value is trailing input. In the object form, a constant needs only logical_type
    // and nullable. Its item_count may be null, but nullable may not. The nested array forms need
    // all their values: three for macro, two for enum, one per enum member and five for constant.
    const Case metadata[] = {
        {"empty object", "{}", "<read>"},
        {"empty array", "[]", "<read>"},
        {"three nulls", "[null,null,null]", "<read>"},
        {"four values", "[null,null,null,null]", "trailing characters"},
        {"unknown member", R"({"macros":null})",
         "unknown field `macros`, expected one of `macro`, `enum`, `constant`"},
        {"macro short", R"({"macro":[[],[]]})",
         "invalid length 2, expected struct ScopeMacroMetadata with 3 elements"},
        {"macro without digest", R"({"macro":{"parameters":[],"dependencies":[]}})",
         "missing field `source_digest`"},
        {"enum short", R"({"enum":[[]]})",
         "invalid length 1, expected struct ScopeEnumMetadata with 2 elements"},
        {"enum member empty array", R"({"enum":[[[]],"INT"]})",
         "invalid length 0, expected struct ScopeEnumMember with 1 element"},
        {"enum member unknown key", R"({"enum":{"members":[{"value":1}]}})",
         "unknown field `value`, expected `name`"},
        {"enum members null", R"({"enum":{"members":null}})",
         "invalid type: null, expected a sequence"},
        {"constant of four", R"({"constant":["INT",null,null,false]})",
         "invalid length 4, expected struct ScopeConstantMetadata with 5 elements"},
        {"constant required only", R"({"constant":{"logical_type":"INT","nullable":false}})",
         "<read>"},
        {"constant nullable null", R"({"constant":{"logical_type":"INT","nullable":null}})",
         "invalid type: null, expected a boolean"},
        {"constant item count null",
         R"({"constant":{"logical_type":"INT","nullable":true,"item_count":null}})", "<read>"},
        {"constant item count negative", R"({"constant":{"item_count":-3}})",
         "invalid value: integer `-3`, expected u64"},
        {"constant of number", R"({"constant":5})",
         "invalid type: integer `5`, expected struct ScopeConstantMetadata"},
    };
    for (const Case& c : metadata) {
        EXPECT_EQ(message_without_position<ScopeDeclarationMetadata>(c.input), c.expected)
            << c.name;
    }

    // The keys arrive in another order than the aggregate's fields. The expected value shows that
    // order: logical_type, collection_kind, item_count, nullable, render_as.
    auto constant = json::read<ScopeDeclarationMetadata>(
        R"({"constant":{"nullable":true,"logical_type":"LIST","item_count":null,)"
        R"("collection_kind":"array","render_as":"'a'"}})");
    ASSERT_TRUE(constant) << constant.error();
    ASSERT_TRUE(constant->constant);
    EXPECT_EQ(*constant->constant,
              (ScopeConstantMetadata{"LIST", "array", std::nullopt, true, "'a'"}));
}

}  // namespace
}  // namespace vesk::models
