// Reads a request-shaped JSON document into typed records through the field tables, and into a
// generic value, and prints the throughput of each (best of several runs).
//
//   json_request_bench request.json [runs]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "json/main.hpp"
#include "models/declaration.hpp"
#include "models/model.hpp"

namespace json = vesk::json;

namespace {

// The models and declarations are the request's own records; the SQL tests are a smaller shape
// of their own.
using vesk::models::Declaration;
using vesk::models::Model;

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

using vesk::bench::best_of;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s request.json [runs]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string text = vesk::bench::read_file(argv[1]);
    const double megabytes = static_cast<double>(text.size()) / 1e6;

    std::size_t models = 0;
    bool ok = true;
    const double typed = best_of(runs, [&] {
        auto request = json::read<Request>(text);
        ok = ok && request.has_value();
        if (!request) {
            std::fprintf(stderr, "%s\n", request.error().c_str());
        } else {
            models = request->models.size();
        }
    });
    const double generic = best_of(runs, [&] {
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
