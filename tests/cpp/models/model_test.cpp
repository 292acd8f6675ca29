// Model fact records: every key may be left out, the column type alias, the settings map, the
// optional values, and the writers whose bytes enter cache identities and fingerprints.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/main.hpp"
#include "models/model.hpp"
#include "read_cases.hpp"

namespace vesk::models {
namespace {

TEST(ModelFacts, EmptyObjectAndEmptyArrayReadAsEmptyRecords) {
    for (std::string_view text : {"{}", "[]", " [ ] "}) {
        EXPECT_EQ(json::read<Model>(text), Model{}) << text;
        EXPECT_EQ(json::read<Column>(text), Column{}) << text;
        EXPECT_EQ(json::read<Reference>(text), Reference{}) << text;
        EXPECT_EQ(json::read<Declaration>(text), Declaration{}) << text;
        EXPECT_EQ(json::read<DeclarationMember>(text), DeclarationMember{}) << text;
    }
}

TEST(ModelFacts, ArrayFormFillsFieldsInOrder) {
    auto model = json::read<Model>(R"(["orders", "models/orders.sql"])");
    ASSERT_TRUE(model) << model.error();
    EXPECT_EQ(model->name, "orders");
    EXPECT_EQ(model->relative_path, "models/orders.sql");
    EXPECT_TRUE(model->query_sql.empty() && model->config.empty() && model->columns.empty());

    auto column = json::read<Column>(R"(["id", "INT", null, 2])");
    ASSERT_TRUE(column) << column.error();
    EXPECT_EQ(*column, (Column{"id", "INT", std::nullopt, 2}));

    auto member = json::read<DeclarationMember>(R"(["open", 1.0])");
    ASSERT_TRUE(member) << member.error();
    EXPECT_EQ(json::write_compact(*member), R"({"name":"open","value":1.0})");
}

TEST(ModelFacts, ColumnTypeAlias) {
    auto aliased = json::read<Column>(R"({"name":"id","data_type":"INTEGER"})");
    ASSERT_TRUE(aliased) << aliased.error();
    EXPECT_EQ(aliased->type, "INTEGER");
    EXPECT_EQ(json::write_compact(*aliased),
              R"({"name":"id","type":"INTEGER","nullable":null,"audit_count":0})");
}

TEST(ModelFacts, ReadFailures) {
    const Case columns[] = {
        {"type then alias", R"({"type":"A","data_type":"B"})", "duplicate field `type`"},
        {"alias then type", R"({"data_type":"A","type":"B"})", "duplicate field `type`"},
        {"alias twice", R"({"data_type":"A","data_type":"B"})", "duplicate field `type`"},
        {"key in other case", R"({"Type":"A"})",
         "unknown field `Type`, expected one of `name`, `data_type`, `type`, `nullable`, "
         "`audit_count`"},
        {"nullable null", R"({"nullable":null})", "<read>"},
        {"nullable text", R"({"nullable":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {"five values", R"(["id","INT",null,0,0])", "trailing characters"},
        {"trailing comma", R"(["id",])", "trailing comma"},
        {"count at the top", R"({"audit_count":4294967295})", "<read>"},
        {"count above u32", R"({"audit_count":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {"count negative", R"({"audit_count":-1})", "invalid value: integer `-1`, expected u32"},
        {"count with fraction", R"({"audit_count":2.5})",
         "invalid type: floating point `2.5`, expected u32"},
        {"count with exponent", R"({"audit_count":1e2})",
         "invalid type: floating point `100.0`, expected u32"},
        {"count written as float", R"({"audit_count":3.0})",
         "invalid type: floating point `3.0`, expected u32"},
        {"count minus zero", R"({"audit_count":-0})",
         "invalid type: floating point `-0.0`, expected u32"},
        {"count as text", R"({"audit_count":"3"})", "invalid type: string \"3\", expected u32"},
        {"count null", R"({"audit_count":null})", "invalid type: null, expected u32"},
        {"name null", R"({"name":null})", "invalid type: null, expected a string"},
        {"string", R"("id")", "invalid type: string \"id\", expected struct Column"},
    };
    for (const Case& c : columns) {
        EXPECT_EQ(message_without_position<Column>(c.input), c.expected) << c.name;
    }
    const Case models[] = {
        {"thirteen values", R"(["","","","",{},[],[],[],[],[],0,0,0])", "trailing characters"},
        {"repeat with a wrong second value", R"({"name":"a","name":5})", "duplicate field `name`"},
        {"columns null", R"({"columns":null})", "invalid type: null, expected a sequence"},
        {"config array", R"({"config":[]})", "invalid type: sequence, expected a map"},
        {"config null", R"({"config":null})", "invalid type: null, expected a map"},
        {"column of number", R"({"columns":[1]})",
         "invalid type: integer `1`, expected struct Column"},
        {"unknown key", R"({"Name":"x"})",
         "unknown field `Name`, expected one of `name`, `relative_path`, `query_sql`, "
         "`authored_sql`, `config`, `references`, `columns`, `enum_columns`, "
         "`enum_declarations`, `constant_declarations`, `declared_audit_count`, "
         "`targeting_test_count`"},
    };
    for (const Case& c : models) {
        EXPECT_EQ(message_without_position<Model>(c.input), c.expected) << c.name;
    }
    EXPECT_EQ(message_without_position<Reference>(R"({"kind":"ref"})"),
              "unknown field `kind`, expected one of `ref_kind`, `ref_name`, `ref_package`");
    EXPECT_EQ(message_without_position<Reference>(R"({"ref_package":false})"),
              "invalid type: boolean `false`, expected a string");
    EXPECT_EQ(message_without_position<Declaration>(R"({"members":[{"value":1,"label":2}]})"),
              "unknown field `label`, expected `name` or `value`");
    EXPECT_EQ(message_without_position<Declaration>(R"({"value_type":null,"value_type":null})"),
              "duplicate field `value_type`");
    EXPECT_EQ(message_without_position<Declaration>(R"(["n","p",[],null,null,null,null])"),
              "trailing characters");
}

TEST(ModelFacts, SettingsMapKeepsLastValueInKeyOrder) {
    auto model = json::read<Model>(R"({"config":{"b":1,"a":2,"b":3,"B":[1.0,{"y":1,"x":2}]}})");
    ASSERT_TRUE(model) << model.error();
    ASSERT_EQ(model->config.size(), 3u);
    EXPECT_EQ(json::write_compact(json::to_value(*model)),
              R"({"name":"","relative_path":"","query_sql":"","authored_sql":"",)"
              R"("config":{"B":[1.0,{"y":1,"x":2}],"a":2,"b":3},"references":[],"columns":[],)"
              R"("enum_columns":[],"enum_declarations":[],"constant_declarations":[],)"
              R"("declared_audit_count":0,"targeting_test_count":0})");
}

TEST(ModelFacts, ModelWrittenAsValueHasEveryKey) {
    auto model = json::read<Model>(
        R"({"targeting_test_count":2,"name":"orders","relative_path":"models/orders.sql",)"
        R"("query_sql":"select 1","authored_sql":"select 1\n",)"
        R"("references":[{"ref_kind":"ref","ref_name":"stg"},["source","raw","pkg"]],)"
        R"("columns":[{"name":"id","data_type":"INT","nullable":false,"audit_count":1}],)"
        R"("enum_columns":["status"],"enum_declarations":[{"name":"status","members":)"
        R"([{"name":"open","value":"o"}]}],"constant_declarations":[["limit","c.sql",[],10]],)"
        R"("declared_audit_count":4294967295})");
    ASSERT_TRUE(model) << model.error();
    const json::Value value = json::to_value(*model);
    EXPECT_EQ(json::write_compact(value),
              R"({"name":"orders","relative_path":"models/orders.sql","query_sql":"select 1",)"
              R"("authored_sql":"select 1\n","config":{},"references":[)"
              R"({"ref_kind":"ref","ref_name":"stg","ref_package":null},)"
              R"({"ref_kind":"source","ref_name":"raw","ref_package":"pkg"}],)"
              R"("columns":[{"name":"id","type":"INT","nullable":false,"audit_count":1}],)"
              R"("enum_columns":["status"],"enum_declarations":[{"name":"status",)"
              R"("relative_path":"","members":[{"name":"open","value":"o"}],"value":null,)"
              R"("value_type":null,"render_as":null}],"constant_declarations":[{"name":"limit",)"
              R"("relative_path":"c.sql","members":[],"value":10,"value_type":null,)"
              R"("render_as":null}],"declared_audit_count":4294967295,"targeting_test_count":2})");
    // The value keeps number kinds, so it reads back into the same model.
    EXPECT_EQ(json::from_value<Model>(value), *model);
}

TEST(ModelFacts, DeclarationCompactText) {
    auto declaration = json::read<Declaration>(
        R"({"render_as":"'a'","members":[{"name":"one","value":1},{"name":"float","value":1.0},)"
        R"({"name":"absent"},{"name":"null","value":null},)"
        R"({"name":"obj","value":{"b":1,"a":[true,"\u001f/é"]}}],"value":null,"name":"kinds"})");
    ASSERT_TRUE(declaration) << declaration.error();
    EXPECT_FALSE(declaration->value.has_value());
    std::string out;
    json::append_compact(out, *declaration);
    EXPECT_EQ(out, R"({"name":"kinds","relative_path":"","members":[{"name":"one","value":1},)"
                   R"({"name":"float","value":1.0},{"name":"absent","value":null},)"
                   R"({"name":"null","value":null},{"name":"obj","value":{"b":1,"a":[true,)"
                   "\"\\u001f/\xc3\xa9\"]}}],"
                   R"("value":null,"value_type":null,"render_as":"'a'"})");
}

}  // namespace
}  // namespace vesk::models
