// One SQL model as the calling program compiled it (`Model`), with its columns and references.
// Every key may be left out and takes its empty value; a column's type is also accepted under
// `data_type` and always written as `type`. The whole model, written as a JSON value, is the
// facts of its cache identity, so every key is written, an absent optional one as null.
//   json::Value facts = json::to_value(model);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "models/declaration.hpp"

namespace vesk::models {

struct Column {
    std::string name;
    std::string type;
    std::optional<bool> nullable;
    std::uint32_t audit_count = 0;

    bool operator==(const Column&) const = default;
};

struct Reference {
    // "ref" for a reference to another model.
    std::string ref_kind;
    std::string ref_name;
    std::optional<std::string> ref_package;

    bool operator==(const Reference&) const = default;
};

struct Model {
    std::string name;
    std::string relative_path;
    std::string query_sql;
    std::string authored_sql;
    // The model's settings by name, in byte order of the name; a repeated name keeps its last
    // value.
    std::map<std::string, json::Value> config;
    std::vector<Reference> references;
    std::vector<Column> columns;
    std::vector<std::string> enum_columns;
    std::vector<Declaration> enum_declarations;
    std::vector<Declaration> constant_declarations;
    std::uint32_t declared_audit_count = 0;
    std::uint32_t targeting_test_count = 0;

    bool operator==(const Model&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::Column> {
    using R = vesk::models::Column;
    static constexpr std::string_view name = "Column";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, defaulted),
        field("type", &R::type, defaulted, aliases("data_type")),
        field("nullable", &R::nullable, optional_defaulted),
        field("audit_count", &R::audit_count, defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::Reference> {
    using R = vesk::models::Reference;
    static constexpr std::string_view name = "Reference";
    static constexpr auto fields = std::tuple{
        field("ref_kind", &R::ref_kind, defaulted),
        field("ref_name", &R::ref_name, defaulted),
        field("ref_package", &R::ref_package, optional_defaulted),
    };
};

template <>
struct vesk::json::Record<vesk::models::Model> {
    using R = vesk::models::Model;
    static constexpr std::string_view name = "Model";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, defaulted),
        field("relative_path", &R::relative_path, defaulted),
        field("query_sql", &R::query_sql, defaulted),
        field("authored_sql", &R::authored_sql, defaulted),
        field("config", &R::config, defaulted),
        field("references", &R::references, defaulted),
        field("columns", &R::columns, defaulted),
        field("enum_columns", &R::enum_columns, defaulted),
        field("enum_declarations", &R::enum_declarations, defaulted),
        field("constant_declarations", &R::constant_declarations, defaulted),
        field("declared_audit_count", &R::declared_audit_count, defaulted),
        field("targeting_test_count", &R::targeting_test_count, defaulted),
    };
};
