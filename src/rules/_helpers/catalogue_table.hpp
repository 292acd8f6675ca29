// The one table of the 44 built-in rules: the only place where a rule code is assigned its
// family, slug, default message, default remediation and flags. The catalogue, rule selection
// and the checks all read their rule texts from here.
//
//   for (const CatalogueRow& row : catalogue_rows) { ... row.code ... }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/main.hpp"

namespace vesk::rules::_helpers {

// The coverage rule that selection adds by itself whenever a custom rule is selected.
inline constexpr std::string_view custom_rule_coverage_code = "VTRVX201";

// Extra guidance carried by a rule whose fix is easy to get wrong (writing meaningful unit
// tests); it is also appended to that rule's remediation.
struct GuidanceRow {
    // The good example is shown as its own paragraph of the remediation text.
    std::string_view good_example;
    // The anti-tautology text warns against tests that pass whatever the model does. It becomes
    // the third remediation paragraph.
    std::string_view anti_tautology;
    // The mutation check is the last remediation paragraph.
    std::string_view mutation_check;
};

// Only the VTRVX002 row points at this value. It must be constexpr with static storage because the
// table keeps its address.
inline constexpr GuidanceRow minimum_tests_guidance{
    .good_example =
        "For example:\n"
        "\n"
        "TEST();\n"
        "\n"
        "WITH\n"
        "__ref__upstream_model AS (\n"
        "  SELECT 1 AS order_id, 2 AS quantity\n"
        "),\n"
        "__expected__example_model AS (\n"
        "  SELECT 1 AS order_id, 4 AS doubled_quantity\n"
        ")\n"
        "SELECT 1",
    .anti_tautology =
        "Choose input rows and concrete expected values that exercise the model's actual filter, "
        "join, aggregation, or mapping. Do not merely assert that inputs survive unchanged or "
        "re-derive expected values with the model's own logic.",
    .mutation_check =
        "Prove the test is failable: temporarily perturb the model logic or expected value, "
        "confirm the test fails, then revert the mutation.",
};

// One built-in rule. Every built-in rule is enabled by default and not custom. For a rule with
// guidance, `remediation` is the base text that the guidance texts are appended to.
struct CatalogueRow {
    // Must be the built-in namespace followed by one uppercase letter and three digits, as
    // is_builtin_code checks. Codes must be unique and strictly ascending, which
    // rows_are_well_formed enforces at compile time.
    std::string_view code;
    // Must equal family_of_letter of the letter after the namespace. For example, every joins row
    // has J there and every hygiene row has H. A mismatch stops compilation.
    std::string_view family;
    // Copied into the rule metadata unchanged.
    std::string_view slug;
    // Becomes the rule's default message in the catalogue.
    std::string_view message;
    // Used alone for rows without guidance. For the guidance row it is only the first of four
    // paragraphs.
    std::string_view remediation;
    // The static_assert below pins the number of rows with this flag set to 17. Adding a
    // project-wide row or flipping a flag must update that count, or compilation fails.
    bool project_wide;
    // Rows that list only six values leave this null. catalogue() tests it to decide whether to
    // extend the remediation.
    const GuidanceRow* guidance = nullptr;
};

// Kept in ascending byte order of the code (checked below), which is the catalogue's order.
inline constexpr std::array<CatalogueRow, 44> catalogue_rows{{
    {"VTRVH001", "hygiene", "named-enum-decisions",
     "enum comparisons must use declared members and normalized operands",
     "Compare directly to @enum(\"<enum>\").<MEMBER>. Only a direct source-side value may be "
     "normalized in the comparison; move other normalization upstream and never wrap the enum "
     "member.",
     false},
    {"VTRVH002", "hygiene", "named-numeric-decisions",
     "non-canonical numeric comparisons must use constants",
     "Declare the threshold as a CONSTANT and compare through @const(\"<name>\"); only -1, 0, and "
     "1 are self-explanatory.",
     false},
    {"VTRVH101", "hygiene", "duplicate-enums", "identical enum domains must be consolidated",
     "Keep one public enum declaration and replace the duplicate declaration's references with "
     "it.",
     true},
    {"VTRVH201", "hygiene", "declaration-domain-placement",
     "public enum and constant files must live under a configured domain folder",
     "Move this declaration beneath enums/<domain>/ or constants/<domain>/.", true},
    {"VTRVH301", "hygiene", "declaration-container-shape",
     "declaration role containers must be flat or grouped",
     "Keep files directly in the role container, or move every file into one level of "
     "meaningful concern buckets.",
     true},
    {"VTRVH302", "hygiene", "declaration-container-depth",
     "declaration role buckets must stay within the configured depth",
     "Flatten nested buckets or increase max_role_container_depth explicitly.", true},
    {"VTRVH303", "hygiene", "declaration-container-capacity",
     "declaration role containers and buckets must remain bounded",
     "Group files by a meaningful concern or increase the declaration-kind file threshold "
     "explicitly.",
     true},
    {"VTRVH304", "hygiene", "declaration-bucket-name",
     "declaration role buckets must name a specific concern",
     "Rename this generic or reserved bucket after the concern it contains.", true},
    {"VTRVH305", "hygiene", "declaration-container-prefix",
     "declaration filenames must not hide an obvious navigation bucket",
     "Group this compressed filename prefix into a scope-neutral concern bucket or rename files "
     "whose prefix is not a shared concern.",
     true},
    {"VTRVJ001", "joins", "no-comma-join", "implicit comma joins are not permitted",
     "Replace the comma-separated source with JOIN ... ON <key> or JOIN ... USING (<key>) at "
     "this FROM.",
     false},
    {"VTRVJ002", "joins", "no-cross-join", "cross joins require an explicit project exception",
     "Replace CROSS JOIN with JOIN ... ON <relationship> or JOIN ... USING (<key>); when the "
     "Cartesian product is intentional, add a reasoned exact exception or scoped ignore through "
     "the common policy.",
     false},
    {"VTRVJ101", "joins", "explicit-join-key",
     "non-cross joins must declare a constraining ON or USING relationship",
     "Replace the missing or unconditional constraint with JOIN ... ON <relationship> or JOIN "
     "... USING (<key>); use CROSS JOIN only when a Cartesian product is intended and "
     "suppressed through the common policy.",
     false},
    {"VTRVL001", "layers", "forward-only-references",
     "model dependencies must flow forward through the layer order",
     "Move the dependency logic to the current or an earlier layer; skipping layers forward is "
     "allowed, reaching backward from an earlier layer is not.",
     false},
    {"VTRVL101", "layers", "declared-table-references",
     "table dependencies must use __ref or __source",
     "Replace this qualified table with __ref(\"<model>\") or __source(\"<source>\") so it "
     "participates in the DAG.",
     false},
    {"VTRVN001", "naming", "boolean-column-name", "boolean column names must have BOOLEAN types",
     "Declare this is_/has_/can_ column as BOOLEAN in columns (...), or rename it to match its "
     "actual type.",
     false},
    {"VTRVN002", "naming", "timestamp-column-name",
     "timestamp column names must have timestamp types",
     "Declare this *_at/*_ts/*_timestamp column with a timestamp type in columns (...), or "
     "rename it.",
     false},
    {"VTRVN003", "naming", "date-column-name", "date column names must have DATE types",
     "Declare this *_date column as DATE in columns (...), or rename it to match its actual "
     "type.",
     false},
    {"VTRVR001", "layers", "model-name-grammar",
     "model names must use the closed vesk layer grammar",
     "Rename deterministic conforming work to int_clean and cross-source resolution work to "
     "int_enriched; express additional steps in the entity suffix.",
     false},
    {"VTRVR002", "layers", "folder-layer", "model layer names must match their folders",
     "Move the model beneath staging/, intermediate/, or mart/ to match its name, or rename it "
     "for the folder that owns it.",
     false},
    {"VTRVR201", "layers", "source-token-policy",
     "model source suffixes must use approved, current tokens",
     "Rename the source suffix at this model path to the configured token.", false},
    {"VTRVR301", "layers", "reference-name-policy",
     "referenced model identifiers must follow vesk naming grammar",
     "Rename the referenced model and this __ref to the vesk model grammar.", false},
    {"VTRVR401", "layers", "contract-enforced-required",
     "models must declare an enforced output contract",
     "Declare contract enforced and list the authoritative output columns in MODEL().", false},
    {"VTRVR500", "layers", "domain-level-layout",
     "models must resolve to one configured domain root and level",
     "Move the model beneath a configured level, or configure an explicit domain root when "
     "inference is ambiguous.",
     true},
    {"VTRVR501", "layers", "owner-leaf-or-branch", "model owners must be either leaves or branches",
     "Keep models directly in a leaf owner, or move all direct models into meaningfully named "
     "child owners.",
     true},
    {"VTRVR502", "layers", "maximum-subdomain-depth",
     "model ownership must stay within the configured subdomain depth",
     "Flatten this ownership path, promote part of it into the domain root, or increase "
     "max_subdomain_depth explicitly.",
     true},
    {"VTRVR503", "layers", "shared-owner-prefix",
     "sibling owner names must not hide an implicit hierarchy",
     "Consolidate the shared concern, make the compressed token owner explicit, or rename "
     "siblings whose prefix is not ownership.",
     true},
    {"VTRVS000", "structure", "cte-comment-discipline",
     "standalone SQL comments belong only on the first inner line of a CTE",
     "Move this comment to the first inner line of the CTE it explains, or move model-level "
     "rationale into the MODEL description.",
     false},
    {"VTRVS001", "structure", "cte-only-body",
     "model SQL must keep transformation logic in top-level CTEs",
     "Move transformation logic into named top-level CTEs before the terminal SELECT.", false},
    {"VTRVS002", "structure", "single-terminal-select",
     "the terminal SELECT must read from the final top-level CTE",
     "Name the final logical CTE and leave one terminal SELECT from that CTE.", false},
    {"VTRVS101", "structure", "dependency-import-ctes",
     "dependencies must be isolated in import CTEs",
     "Move each __ref(...) or __source(...) into one named top-level import CTE and reference "
     "that CTE from later logic.",
     false},
    {"VTRVS201", "structure", "select-star-discipline",
     "SELECT * is allowed only inside dependency import CTEs",
     "Enumerate output columns in this logical CTE or terminal SELECT; keep * only in a "
     "dependency import CTE.",
     false},
    {"VTRVS202", "structure", "set-operation-star",
     "positional set operations must not use star branches",
     "Enumerate matching columns in every branch or use a supported BY NAME set operation.", false},
    {"VTRVS301", "structure", "nested-cte", "CTEs must be top-level",
     "Hoist this nested CTE into the model's top-level WITH list.", false},
    {"VTRVS302", "structure", "recursive-cte", "recursive CTEs are not permitted",
     "Replace the recursive CTE with an explicit upstream model or a bounded non-recursive "
     "shape.",
     false},
    {"VTRVS401", "structure", "view-marker", "view materialization and model v marker must agree",
     "Use stg_v/int_v/mart_v for a view, or change the materialization to match the non-view "
     "layer name.",
     false},
    {"VTRVS501", "structure", "descriptive-cte-name", "CTE names must describe their contents",
     "Name this CTE for what it holds, such as filtered_orders or top_two_finishers.", false},
    {"VTRVT001", "sql-tests", "canonical-test-roots",
     "SQL unit tests and scenarios must use their compiler-owned canonical roots",
     "Move unit tests beneath tests/unit/ and scenarios beneath tests/scenarios/.", true},
    {"VTRVT002", "sql-tests", "test-filename-grammar",
     "SQL test and scenario filenames must identify their subject and behavior",
     "Use test_<subject>__<behavior>.sql for unit tests and <subject>__<behavior>.sql for "
     "scenarios.",
     true},
    {"VTRVT003", "sql-tests", "semantic-test-mirroring",
     "SQL unit tests must mirror compiler-resolved resource ownership",
     "Move the test to the reported directory derived from its resolved models or direct tested "
     "resource.",
     true},
    {"VTRVT004", "sql-tests", "structured-test-name",
     "every SQL unit-test block must have a target-aware subject: expected behavior name",
     "Add name \"<resolved subject>: <expected behavior>\" to this TEST header.", true},
    {"VTRVT101", "sql-tests", "scenario-business-description",
     "scenario descriptions must identify a concrete business behavior",
     "Write a non-generic SCENARIO description that states the business behavior under test.",
     true},
    {"VTRVX001", "tests", "minimum-audits",
     "non-passthrough models must declare the configured minimum audits",
     "Attach concrete not_null, unique, or accepted_values audits to this model's contract; "
     "audits gate promotion when bad rows appear.",
     false},
    {"VTRVX002", "tests", "minimum-tests",
     "non-passthrough models must have the configured minimum unit tests",
     "Add a SQL unit test that mocks each real import and asserts concrete transformed rows.",
     false, &minimum_tests_guidance},
    {"VTRVX201", "tests", "custom-rule-test-coverage",
     "selected custom vesk rules must have public-harness test cases",
     "Add RuleCase values evaluated by evaluate_rule under tests/.", true},
}};

// The family a built-in code's letter stands for; empty for a letter that names no family.
constexpr std::string_view family_of_letter(char letter) {
    // Two letters, L and R, share the layers family. Any letter outside the cases yields an empty
    // family.
    switch (letter) {
        case 'S':
            return "structure";
        case 'L':
        case 'R':
            return "layers";
        case 'J':
            return "joins";
        case 'N':
            return "naming";
        case 'H':
            return "hygiene";
        case 'T':
            return "sql-tests";
        case 'X':
            return "tests";
        default:
            return {};
    }
}

namespace table_checks {

// Accepts only codes whose length is the namespace length plus four and that start with the
// namespace. After the namespace, one character in A–Z must be followed by digits only, and with
// the length fixed that makes exactly three digits.
constexpr bool is_builtin_code(std::string_view code) {
    // The length test comes first, so the indexed reads below always stay inside the string.
    if (code.size() != builtin_namespace.size() + 4 || !code.starts_with(builtin_namespace)) {
        return false;
    }
    const char letter = code[builtin_namespace.size()];
    // Lowercase letters and other characters fail here, so a code like the namespace followed by
    // h001 is rejected.
    if (letter < 'A' || letter > 'Z') {
        return false;
    }
    // The loop starts just after the letter, so it checks exactly the three trailing positions.
    for (std::size_t i = builtin_namespace.size() + 1; i < code.size(); ++i) {
        if (code[i] < '0' || code[i] > '9') {
            return false;
        }
    }
    return true;
}

// Runs only inside the static_assert, so a bad row stops compilation rather than failing at
// runtime.
constexpr bool rows_are_well_formed() {
    for (std::size_t i = 0; i < catalogue_rows.size(); ++i) {
        const CatalogueRow& row = catalogue_rows[i];
        // The family check reads the letter only after is_builtin_code has accepted the code, so
        // the index cannot go out of range.
        if (!is_builtin_code(row.code) ||
            row.family != family_of_letter(row.code[builtin_namespace.size()])) {
            return false;
        }
        // A strict less-than against the previous row rejects both out-of-order and duplicate
        // codes. Because of this, catalogue() returns rows already sorted by code without sorting
        // them.
        if (i > 0 && !(catalogue_rows[i - 1].code < row.code)) {
            return false;
        }
    }
    return true;
}

// Counts the flagged rows for the assertion below.
constexpr std::size_t count_project_wide() {
    std::size_t count = 0;
    for (const CatalogueRow& row : catalogue_rows) {
        count += row.project_wide ? 1 : 0;
    }
    return count;
}

// select() adds this code to the select entries whenever a custom rule is chosen, so the code must
// name a row in this table.
constexpr bool coverage_rule_is_listed() {
    for (const CatalogueRow& row : catalogue_rows) {
        if (row.code == custom_rule_coverage_code) {
            return true;
        }
    }
    return false;
}

// All three checks are evaluated during compilation. Editing the table can therefore break the
// build, never a running program.
static_assert(rows_are_well_formed(),
              "every code is a built-in code with its family, in strictly ascending order");
// Seventeen is the current number of project-wide rows and must be kept in step with the table.
static_assert(count_project_wide() == 17);
static_assert(coverage_rule_is_listed());

}  // namespace table_checks

}  // namespace vesk::rules::_helpers
