// Reading the project-wide fixture cases: a case's config, model paths and declarations become
// one request text read by `read_evaluate_request`, and its faults are read by the fault reader,
// so the fixtures go through the same readers as a real call.
//
//   const ProjectCase c = read_project_case(value);
//   EXPECT_EQ(domain_layout::evaluate_project(c.selected(), c.request), c.faults);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/main.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"
#include "rules/models.hpp"
#include "support/read_file.hpp"
#include "support/rule_selection.hpp"

namespace vesk::rules::test_cases {

using test_support::read_file;

inline SelectedRuleMap select_codes(const std::vector<std::string>& codes) {
    // The built-in rules, alive for the whole test program.
    static const test_support::RuleSelection rules;
    return rules.select_known(codes);
}

// The keys of a declaration that the container checks do not read, filled in when a case
// leaves them out.
inline json::Value complete_declaration(json::Value declaration, std::size_t index) {
    json::Object* fields = declaration.as_object();
    const std::pair<const char*, json::Value> defaults[] = {
        {"identity", json::Value("d" + std::to_string(index))},
        {"name", json::Value("n" + std::to_string(index))},
        {"line", json::Value(1)},
        {"column", json::Value(1)},
        {"scope", json::Value("global")},
        {"ownership_root", json::Value("")},
        {"metadata", json::Value(json::Object{})},
    };
    for (const auto& [key, value] : defaults) {
        if (fields->find(key) == nullptr) {
            fields->insert_or_assign(key, value);
        }
    }
    return declaration;
}

// The request text of a case: its "config" as given, its "models" as model records with only a
// `relative_path`, and its "declarations" in an otherwise default scope index.
inline std::string request_text(const json::Object& fixture) {
    json::Object request;
    if (const json::Value* config = fixture.find("config")) {
        request.insert_or_assign("config", *config);
    }
    json::Array models;
    if (const json::Value* paths = fixture.find("models")) {
        for (const json::Value& path : *paths->as_array()) {
            models.push_back(json::Object{{"relative_path", path}});
        }
    }
    request.insert_or_assign("models", models);
    json::Value index = json::to_value(models::ScopeIndexFacts{});
    if (const json::Value* declarations = fixture.find("declarations")) {
        json::Array completed;
        for (const json::Value& declaration : *declarations->as_array()) {
            completed.push_back(complete_declaration(declaration, completed.size()));
        }
        index.as_object()->insert_or_assign("declarations", completed);
    }
    request.insert_or_assign("scope_index", index);
    return json::write_compact(json::Value(request));
}

struct ProjectCase {
    std::string name;
    std::vector<std::string> codes;
    models::EvaluateRequest request;
    std::vector<models::Fault> faults;

    [[nodiscard]] SelectedRuleMap selected() const { return select_codes(codes); }
};

inline std::vector<std::string> layout_codes() {
    return {"VTRVH301", "VTRVH302", "VTRVH303", "VTRVH304", "VTRVH305",
            "VTRVR500", "VTRVR501", "VTRVR502", "VTRVR503"};
}

inline ProjectCase read_project_case(const json::Value& value) {
    ProjectCase out;
    const json::Object& fixture = *value.as_object();
    out.name = *fixture.find("name")->as_string();
    out.codes = layout_codes();
    if (const json::Value* codes = fixture.find("select")) {
        out.codes.clear();
        for (const json::Value& code : *codes->as_array()) {
            out.codes.push_back(*code.as_string());
        }
    }
    auto request = models::read_evaluate_request(request_text(fixture));
    EXPECT_TRUE(request.has_value()) << out.name << ": " << request.error();
    if (request) {
        out.request = std::move(*request);
    }
    auto faults = json::from_value<std::vector<models::Fault>>(*fixture.find("faults"));
    EXPECT_TRUE(faults.has_value()) << out.name << ": " << faults.error();
    if (faults) {
        out.faults = std::move(*faults);
    }
    return out;
}

inline std::vector<ProjectCase> read_project_cases(const std::string& path) {
    auto document = json::read_value(read_file(path));
    EXPECT_TRUE(document.has_value()) << path;
    std::vector<ProjectCase> cases;
    if (document) {
        for (const json::Value& value : *document->as_object()->find("cases")->as_array()) {
            cases.push_back(read_project_case(value));
        }
    }
    return cases;
}

}  // namespace vesk::rules::test_cases
