// Reads a request-shaped JSON document into typed records through the field tables, and into a
// generic value, and prints the throughput of each (best of several runs).
//
//   json_request_bench request.json [runs]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json/main.hpp"

namespace json = vesk::json;

namespace {

struct Reference {
    std::string ref_kind;
    std::string ref_name;
    std::optional<std::string> ref_package;
};

struct Column {
    std::string name;
    std::string type;
    std::optional<bool> nullable;
    std::uint32_t audit_count = 0;
};

struct DeclarationMember {
    std::string name;
    json::Value value;
};

struct Declaration {
    std::string name;
    std::string relative_path;
    std::vector<DeclarationMember> members;
    std::optional<json::Value> value;
    std::optional<std::string> value_type;
    std::optional<std::string> render_as;
};

struct Model {
    std::string name;
    std::string relative_path;
    std::string query_sql;
    std::string authored_sql;
    std::map<std::string, json::Value> config;
    std::vector<Reference> references;
    std::vector<Column> columns;
    std::vector<std::string> enum_columns;
    std::vector<Declaration> enum_declarations;
    std::vector<Declaration> constant_declarations;
    std::uint32_t declared_audit_count = 0;
    std::uint32_t targeting_test_count = 0;
};

struct Parameter {
    std::string name;
    std::string type;
    json::Value value;
};

struct SqlTest {
    std::string source_path;
    std::string name;
    std::vector<std::string> expected_model_names;
    std::vector<std::string> assertion_names;
    std::vector<std::vector<Parameter>> parameters;
};

struct Request {
    std::uint32_t version = 1;
    std::string project_dir = ".";
    std::vector<Model> models;
    std::vector<SqlTest> sql_tests;
    std::vector<Declaration> public_enums;
};

}  // namespace

template <>
struct vesk::json::Record<Reference> {
    using T = Reference;
    static constexpr std::string_view name = "Reference";
    static constexpr auto fields = std::tuple{
        json::field("ref_kind", &T::ref_kind, json::defaulted),
        json::field("ref_name", &T::ref_name, json::defaulted),
        json::field("ref_package", &T::ref_package, json::optional_defaulted),
    };
};

template <>
struct vesk::json::Record<Column> {
    using T = Column;
    static constexpr std::string_view name = "Column";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::defaulted),
        json::field("type", &T::type, json::defaulted, json::aliases("data_type")),
        json::field("nullable", &T::nullable, json::optional_defaulted),
        json::field("audit_count", &T::audit_count, json::defaulted),
    };
};

template <>
struct vesk::json::Record<DeclarationMember> {
    using T = DeclarationMember;
    static constexpr std::string_view name = "DeclarationMember";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::defaulted),
        json::field("value", &T::value, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Declaration> {
    using T = Declaration;
    static constexpr std::string_view name = "Declaration";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::defaulted),
        json::field("relative_path", &T::relative_path, json::defaulted),
        json::field("members", &T::members, json::defaulted),
        json::field("value", &T::value, json::optional_defaulted),
        json::field("value_type", &T::value_type, json::optional_defaulted),
        json::field("render_as", &T::render_as, json::optional_defaulted),
    };
};

template <>
struct vesk::json::Record<Model> {
    using T = Model;
    static constexpr std::string_view name = "Model";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::defaulted),
        json::field("relative_path", &T::relative_path, json::defaulted),
        json::field("query_sql", &T::query_sql, json::defaulted),
        json::field("authored_sql", &T::authored_sql, json::defaulted),
        json::field("config", &T::config, json::defaulted),
        json::field("references", &T::references, json::defaulted),
        json::field("columns", &T::columns, json::defaulted),
        json::field("enum_columns", &T::enum_columns, json::defaulted),
        json::field("enum_declarations", &T::enum_declarations, json::defaulted),
        json::field("constant_declarations", &T::constant_declarations, json::defaulted),
        json::field("declared_audit_count", &T::declared_audit_count, json::defaulted),
        json::field("targeting_test_count", &T::targeting_test_count, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Parameter> {
    using T = Parameter;
    static constexpr std::string_view name = "Parameter";
    static constexpr auto fields = std::tuple{
        json::field("name", &T::name, json::required),
        json::field("type", &T::type, json::required),
        json::field("value", &T::value, json::required),
    };
};

template <>
struct vesk::json::Record<SqlTest> {
    using T = SqlTest;
    static constexpr std::string_view name = "SqlTest";
    static constexpr auto fields = std::tuple{
        json::field("source_path", &T::source_path, json::required),
        json::field("name", &T::name, json::required),
        json::field("expected_model_names", &T::expected_model_names, json::required),
        json::field("assertion_names", &T::assertion_names, json::required),
        json::field("parameters", &T::parameters, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Request> {
    using T = Request;
    static constexpr std::string_view name = "Request";
    static constexpr auto fields = std::tuple{
        json::field("version", &T::version, json::defaulted),
        json::field("project_dir", &T::project_dir, json::defaulted),
        json::field("models", &T::models, json::defaulted),
        json::field("sql_tests", &T::sql_tests, json::defaulted),
        json::field("public_enums", &T::public_enums, json::defaulted),
    };
};

namespace {

template <class Read>
double best_seconds(int runs, Read&& read) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        read();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s request.json [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const double megabytes = static_cast<double>(text.size()) / 1e6;

    std::size_t models = 0;
    bool ok = true;
    const double typed = best_seconds(runs, [&] {
        auto request = json::read<Request>(text);
        ok = ok && request.has_value();
        if (!request) {
            std::fprintf(stderr, "%s\n", request.error().c_str());
        } else {
            models = request->models.size();
        }
    });
    const double generic = best_seconds(runs, [&] {
        auto value = json::read_value(text);
        ok = ok && value.has_value();
    });
    if (!ok) {
        return 1;
    }
    std::printf("document: %.1f MB, %zu models\n", megabytes, models);
    std::printf("typed records (field tables): %.0f MB/s\n", megabytes / typed);
    std::printf("generic value:                %.0f MB/s\n", megabytes / generic);
    return 0;
}
