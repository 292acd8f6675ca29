// The project's SQL unit tests (`SqlTestFact`) and SQL scenarios (`SqlScenarioFact`) as the
// calling program found them, with a test's declared parameters, parameter values and directly
// tested objects. Most keys are required; the compact text of these records feeds the project
// fingerprint, so every key is written, an absent optional one as null.
//   json::append_compact(out, request.sql_tests);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/enum.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace vesk::models {

// What a test exercises.
enum class SqlTestMode { Model, Macro, Udf, TableFn };

// The kind of an object that a test exercises directly.
enum class DirectTestResourceKind { Macro, Udf, TableFn };

// All three keys are required, nullable included, so a declared parameter always states whether it
// may be null.
struct SqlTestParameterFact {
    std::string name;
    std::string type;
    bool nullable = false;

    bool operator==(const SqlTestParameterFact&) const = default;
};

// value holds any JSON value, object and array included; nothing here checks it against type.
struct SqlTestParameterValueFact {
    std::string name;
    std::string type;
    // Null is a value here, but the key must be given.
    json::Value value;

    bool operator==(const SqlTestParameterValueFact&) const = default;
};

// Its kind uses DirectTestResourceKind, which has no model entry, so a tested resource is always a
// macro, a UDF or a table function.
struct TestedResource {
    DirectTestResourceKind kind = DirectTestResourceKind::Macro;
    std::string name;

    bool operator==(const TestedResource&) const = default;
};

// Only parent_name through parameters may be left out of an object; every other key, the five
// lists after mode included, is required.
struct SqlTestFact {
    std::string source_path;
    std::string ownership_root;
    // A 64-bit index that starts at 0; any value is accepted.
    std::uint64_t block_index = 0;
    std::string name;
    // Optional, so it may be absent from an object, where it stays empty.
    std::optional<std::string> explicit_name;
    std::optional<std::string> parent_name;
    std::optional<std::string> case_name;
    std::optional<std::uint64_t> case_index;
    std::optional<std::string> case_fingerprint;
    // Both lists are defaulted and read as empty when their keys are missing.
    std::vector<SqlTestParameterFact> parameter_schema;
    std::vector<SqlTestParameterValueFact> parameters;
    // Required, and a test built without setting it is a Model test.
    SqlTestMode mode = SqlTestMode::Model;
    std::vector<std::string> expected_model_names;
    std::vector<std::string> assertion_names;
    std::vector<std::string> assertion_target_model_names;
    std::vector<std::string> target_model_names;
    std::vector<TestedResource> tested_resources;

    bool operator==(const SqlTestFact&) const = default;
};

// Shares the source, ownership and four name lists of SqlTestFact, but has no mode, parameters or
// tested resources.
struct SqlScenarioFact {
    std::string source_path;
    std::string ownership_root;
    std::string name;
    // The scenario's business description, when its author wrote one.
    std::optional<std::string> description;
    // All four lists are required, even when empty.
    std::vector<std::string> expected_model_names;
    std::vector<std::string> assertion_names;
    std::vector<std::string> assertion_target_model_names;
    std::vector<std::string> target_model_names;

    bool operator==(const SqlScenarioFact&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Enum<vesk::models::SqlTestMode> {
    using K = vesk::models::SqlTestMode;
    // Written as "model", "macro", "udf" and "table_fn".
    static constexpr std::array variants = {
        Variant{K::Model, "model"},
        Variant{K::Macro, "macro"},
        Variant{K::Udf, "udf"},
        Variant{K::TableFn, "table_fn"},
    };
};

template <>
struct vesk::json::Enum<vesk::models::DirectTestResourceKind> {
    using K = vesk::models::DirectTestResourceKind;
    // The same texts as SqlTestMode without "model", so a mode text reads here only when it names
    // a macro, UDF or table function.
    static constexpr std::array variants = {
        Variant{K::Macro, "macro"},
        Variant{K::Udf, "udf"},
        Variant{K::TableFn, "table_fn"},
    };
};

template <>
struct vesk::json::Record<vesk::models::SqlTestParameterFact> {
    using R = vesk::models::SqlTestParameterFact;
    static constexpr std::string_view name = "SqlTestParameterFact";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, required),
        field("type", &R::type, required),
        field("nullable", &R::nullable, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::SqlTestParameterValueFact> {
    using R = vesk::models::SqlTestParameterValueFact;
    static constexpr std::string_view name = "SqlTestParameterValueFact";
    static constexpr auto fields = std::tuple{
        field("name", &R::name, required),
        field("type", &R::type, required),
        field("value", &R::value, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::TestedResource> {
    using R = vesk::models::TestedResource;
    static constexpr std::string_view name = "TestedResource";
    static constexpr auto fields = std::tuple{
        field("kind", &R::kind, required),
        field("name", &R::name, required),
    };
};

// `explicit_name` may be left out of the object but must stand in the array form; the five
// values after it may be cut off there.
template <>
struct vesk::json::Record<vesk::models::SqlTestFact> {
    using R = vesk::models::SqlTestFact;
    static constexpr std::string_view name = "SqlTestFact";
    // Key names and order here set the compact text, so renaming or moving an entry changes the
    // project fingerprint for the same tests.
    static constexpr auto fields = std::tuple{
        field("source_path", &R::source_path, required),
        field("ownership_root", &R::ownership_root, required),
        field("block_index", &R::block_index, required),
        field("name", &R::name, required),
        field("explicit_name", &R::explicit_name, optional),
        field("parent_name", &R::parent_name, optional_defaulted),
        field("case_name", &R::case_name, optional_defaulted),
        field("case_index", &R::case_index, optional_defaulted),
        field("case_fingerprint", &R::case_fingerprint, optional_defaulted),
        field("parameter_schema", &R::parameter_schema, defaulted),
        field("parameters", &R::parameters, defaulted),
        field("mode", &R::mode, required),
        field("expected_model_names", &R::expected_model_names, required),
        field("assertion_names", &R::assertion_names, required),
        field("assertion_target_model_names", &R::assertion_target_model_names, required),
        field("target_model_names", &R::target_model_names, required),
        field("tested_resources", &R::tested_resources, required),
    };
};

template <>
struct vesk::json::Record<vesk::models::SqlScenarioFact> {
    using R = vesk::models::SqlScenarioFact;
    static constexpr std::string_view name = "SqlScenarioFact";
    // Scenarios write their keys in this order too, so the same rule holds: a renamed or moved key
    // changes the fingerprint.
    static constexpr auto fields = std::tuple{
        field("source_path", &R::source_path, required),
        field("ownership_root", &R::ownership_root, required),
        field("name", &R::name, required),
        field("description", &R::description, optional),
        field("expected_model_names", &R::expected_model_names, required),
        field("assertion_names", &R::assertion_names, required),
        field("assertion_target_model_names", &R::assertion_target_model_names, required),
        field("target_model_names", &R::target_model_names, required),
    };
};
