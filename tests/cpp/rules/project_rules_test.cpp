// The project-wide entry: layout faults, then container faults, then SQL-test faults, each part
// in its own order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_cases.hpp"
#include "rules/main.hpp"

namespace vesk::rules {
namespace {

models::Model model_at(std::string path) {
    models::Model model;
    model.relative_path = std::move(path);
    return model;
}

models::ScopeDeclaration macro_at(std::string path, std::optional<std::string> bucket_path) {
    models::ScopeDeclaration declaration;
    declaration.kind = models::DeclarationKind::Macro;
    declaration.role = "macros";
    declaration.role_root = "macros";
    declaration.bucket_path = std::move(bucket_path);
    declaration.path = std::move(path);
    return declaration;
}

TEST(ProjectRules, EveryCodeInTheStatedOrder) {
    models::EvaluateRequest request;
    // Request order is not the order of the owner forest: emea_x sorts before sales.
    request.models = {
        model_at("models/sales/orders.sql"),              // unresolved
        model_at("models/sales/staging/eu/north/x.sql"),  // too deep
        model_at("models/sales/staging/y.sql"),           // beside eu: a mixed owner
        model_at("models/sales/staging/eu_a/z.sql"),      // eu and eu_a share eu
        model_at("models/emea_x/staging/a.sql"),          // beside k: a mixed owner
        model_at("models/emea_x/staging/k/c.sql"),
        model_at("models/emea_y/mart/b.sql"),  // emea_x and emea_y share emea
    };
    request.scope_index.declarations = {
        macro_at("macros/a_x.sql", std::nullopt),
        macro_at("macros/misc/deep/b.sql", "misc/deep"),
        macro_at("macros/a_y.sql", std::nullopt),
    };
    request.config.thresholds["max_macro_container_files"] = 1;
    models::SqlTestFact test;
    test.source_path = "tests/unitx/a.sql";
    test.ownership_root = "tests/unit";
    request.sql_tests = {test};

    std::vector<std::string> codes = test_cases::layout_codes();
    codes.push_back("VTRVT001");
    const auto faults = evaluate_project(test_cases::select_codes(codes), request);
    ASSERT_TRUE(faults.has_value()) << faults.error();
    std::vector<std::string> shown;
    for (const models::Fault& fault : *faults) {
        shown.push_back(fault.code + " " + fault.path);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "VTRVR500 models/sales/orders.sql",
                         "VTRVR502 models/sales/staging/eu/north/x.sql",
                         "VTRVR501 models/emea_x/staging/a.sql",
                         "VTRVR501 models/sales/staging/y.sql",
                         "VTRVR503 models/sales/staging/eu/north/x.sql",
                         "VTRVR503 models/emea_x/staging/a.sql",
                         "VTRVH301 macros/a_x.sql",
                         "VTRVH302 macros/misc/deep/b.sql",
                         "VTRVH304 macros/misc/deep/b.sql",
                         "VTRVH303 macros/a_x.sql",
                         "VTRVH305 macros/a_x.sql",
                         "VTRVT001 tests/unitx/a.sql",
                     }));
}

}  // namespace
}  // namespace vesk::rules
