// Hostile depth: paths, names and bucket paths as deep as a megabyte of text allows must give
// their faults on a small thread stack, with nothing walked by recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_cases.hpp"
#include "rules/_helpers/domain_layout/evaluate_project.hpp"
#include "support/small_stack.hpp"

namespace vesk::rules::_helpers::domain_layout {
namespace {

// 500,000 pieces of "a/" make a million bytes of path. The 256 KiB stack leaves no room for one
// frame per directory.
constexpr std::size_t deep = 500'000;
constexpr std::size_t stack_bytes = 256 * 1024;

// Reserving piece.size() * count up front builds the megabyte string without regrowing it.
std::string repeat(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// Only relative_path is set; every other field keeps its default, which is all the layout rules
// here need.
models::Model model_at(std::string path) {
    models::Model model;
    model.relative_path = std::move(path);
    return model;
}

// faults is captured by reference and filled on the small-stack thread. The EXPECT records a
// failure whenever run_on_small_stack reports false.
std::vector<models::Fault> evaluate_on_small_stack(const SelectedRuleMap& selected,
                                                   const models::EvaluateRequest& request) {
    std::vector<models::Fault> faults;
    EXPECT_TRUE(test_support::run_on_small_stack(
        stack_bytes, [&] { faults = evaluate_project(selected, request); }));
    return faults;
}

// The VTRVR501 remediation text is compared byte for byte.
const std::string mixed_remediation =
    "Keep this owner as a leaf and flatten its child models, or move every direct model into a "
    "meaningfully named child owner.";

TEST(ProjectLayoutDepth, DeepOwnerPath) {
    // Directories a/a/.../a: the deepest path owns the child of the node that holds the other.
    const std::string deepest = "models/sales/staging/" + repeat("a/", deep) + "x.sql";
    // Directory "a" number 499,999 holds y.sql directly and also holds the child "a" that holds
    // x.sql, so it is a mixed owner.
    const std::string above = "models/sales/staging/" + repeat("a/", deep - 1) + "y.sql";
    models::EvaluateRequest request;
    request.models = {model_at(deepest), model_at(above)};
    const auto faults =
        evaluate_on_small_stack(test_cases::select_codes(test_cases::layout_codes()), request);

    // The label is that mixed owner without "models/": "sales/staging/" plus 499,998 "a/" and a
    // final "a", that is 499,999 a's.
    const std::string label = "sales/staging/" + repeat("a/", deep - 2) + "a";
    // Two VTRVR502 faults come first, depths 500,000 then 499,999 against a maximum of 1, then one
    // VTRVR501; only the first fault's path is checked.
    ASSERT_EQ(faults.size(), 3U);
    EXPECT_EQ(faults[0].code, "VTRVR502");
    EXPECT_EQ(faults[0].path, deepest);
    EXPECT_EQ(faults[0].message,
              "domain \"sales\" level \"staging\" has ownership depth 500000; configured maximum "
              "is 1");
    EXPECT_EQ(faults[1].message,
              "domain \"sales\" level \"staging\" has ownership depth 499999; configured maximum "
              "is 1");
    EXPECT_EQ(faults[2], (models::Fault{"VTRVR501", above, 1, 1,
                                        "owner \"" + label + "\" mixes direct model \"" + above +
                                            "\" with child-owned model \"" + deepest + "\"",
                                        mixed_remediation}));
}

TEST(ProjectLayoutDepth, DeepDomainRootInferredAndConfigured) {
    // 499,999 "r/" plus a final "r" make a domain root 500,000 directories deep; the child "o"
    // gives ownership depth 1.
    const std::string root = repeat("r/", deep - 1) + "r";
    const std::string path = "models/" + root + "/staging/o/x.sql";
    models::EvaluateRequest request;
    request.models = {model_at(path), model_at("models/" + root + "_b/staging/x.sql")};
    // A maximum of 0 makes the single level under staging/o a VTRVR502 fault.
    request.config.thresholds["max_subdomain_depth"] = 0;
    const SelectedRuleMap selected = test_cases::select_codes(test_cases::layout_codes());
    const models::Fault too_deep{
        "VTRVR502",
        path,
        1,
        1,
        "domain \"" + root + "\" level \"staging\" has ownership depth 1; configured maximum is 0",
        "Flatten this path beneath " + root +
            "/staging, promote part of it into the domain root, or set "
            "vesk.thresholds.max_subdomain_depth to at least 1."};
    // The last domain directories r and r_b share the prefix r, deep in the domain tree.
    const models::Fault shared{
        "VTRVR503",
        path,
        1,
        1,
        "2 sibling domain directories encode the implicit owner or bucket \"r\"",
        "Consolidate these siblings beneath r/, or rename them when the shared token prefix is "
        "not a real concern."};
    // The same two faults are expected whether the domain roots are inferred from the paths or
    // configured below.
    EXPECT_EQ(evaluate_on_small_stack(selected, request),
              (std::vector<models::Fault>{too_deep, shared}));

    // Configuring both deep roots explicitly must not change the ownership depth or the
    // shared-prefix grouping.
    request.config.layout.domain_roots = {root, root + "_b"};
    EXPECT_EQ(evaluate_on_small_stack(selected, request),
              (std::vector<models::Fault>{too_deep, shared}));
}

TEST(ProjectLayoutDepth, SiblingNamesOfManyPieces) {
    // 499,998 "p_" plus "p" make a name of 499,999 "_"-separated pieces. The siblings end in "_b"
    // and "_c" and share all the rest.
    const std::string common = repeat("p_", deep - 2) + "p";
    const std::string first = "models/sales/staging/" + common + "_b/x.sql";
    models::EvaluateRequest request;
    request.models = {model_at("models/sales/staging/" + common + "_c/x.sql"), model_at(first)};
    // Only VTRVR503 is selected. Its fault names the "_b" path though the "_c" model comes first
    // in the request.
    const auto faults = evaluate_on_small_stack(test_cases::select_codes({"VTRVR503"}), request);
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_EQ(faults[0].path, first);
    EXPECT_EQ(faults[0].message,
              "2 sibling owner directories encode the implicit owner or bucket \"" + common + "\"");
}

TEST(ProjectLayoutDepth, DeepBucketPath) {
    models::ScopeDeclaration declaration;
    declaration.kind = models::DeclarationKind::Macro;
    declaration.role = "macros";
    declaration.role_root = "macros";
    // 499,999 "misc/" plus "misc" make a bucket path 500,000 pieces deep, matching the reported
    // bucket depth.
    declaration.bucket_path = repeat("misc/", deep - 1) + "misc";
    declaration.path = "macros/" + *declaration.bucket_path + "/a_x.sql";
    models::EvaluateRequest request;
    // Two copies differ only in file name, a_x against a_y. Each gets its own VTRVH302 and
    // VTRVH304 fault, and the pair shares one VTRVH305 for the prefix "a".
    request.scope_index.declarations = {declaration, declaration};
    request.scope_index.declarations[1].path = "macros/" + *declaration.bucket_path + "/a_y.sql";
    const auto faults =
        evaluate_on_small_stack(test_cases::select_codes(test_cases::layout_codes()), request);

    // Only code and message are compared, so paths and positions here do not affect the result.
    std::vector<std::string> shown;
    for (const models::Fault& fault : faults) {
        shown.push_back(fault.code + " " + fault.message);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "VTRVH302 declaration role \"macros\" has bucket depth 500000; "
                         "configured maximum is 1",
                         "VTRVH302 declaration role \"macros\" has bucket depth 500000; "
                         "configured maximum is 1",
                         "VTRVH304 declaration bucket \"misc\" does not name a specific concern",
                         "VTRVH304 declaration bucket \"misc\" does not name a specific concern",
                         "VTRVH305 2 sibling declaration files encode the implicit owner or "
                         "bucket \"a\"",
                     }));
}

}  // namespace
}  // namespace vesk::rules::_helpers::domain_layout
