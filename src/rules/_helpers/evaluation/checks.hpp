// Every per-model check, by the step of the evaluation that runs it. The order itself lives only
// in the step table of evaluate_model.cpp; this header says which function serves which step
// and in which file its body sits. A check looks its own code up first and returns at once when
// the rule is not selected.
//
//   void cte_only_body(Context& context);  // step 2, structure.cpp
#pragma once

#include <expected>
#include <string>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "rules/_helpers/evaluation/context.hpp"
#include "rules/models.hpp"

namespace vesk::rules::_helpers::evaluation {

// structure_comments.cpp
void comment_discipline(Context& context);  // step 1: VTRVS000

// structure.cpp
void cte_only_body(Context& context);           // step 2: VTRVS001
void single_terminal_select(Context& context);  // step 3: VTRVS002
void dependency_import_ctes(Context& context);  // step 4: VTRVS101
void nested_cte(Context& context);              // step 7: VTRVS301
void recursive_cte(Context& context);           // step 8: VTRVS302

// structure_stars.cpp
// Step 5: VTRVS201. The only check that can fail: a star allowance that is not a valid glob.
[[nodiscard]] std::expected<void, std::string> select_star_discipline(Context& context);
void set_operation_star(Context& context);  // step 6: VTRVS202

// structure_view_marker.cpp
void view_marker(Context& context);  // step 9: VTRVS401

// structure_names.cpp
void descriptive_cte_name(Context& context);  // step 10: VTRVS501

// layers.cpp
void forward_only_references(Context& context);    // step 11: VTRVL001
void declared_table_references(Context& context);  // step 12: VTRVL101
void model_name_grammar(Context& context);         // step 13: VTRVR001
void folder_layer(Context& context);               // step 14: VTRVR002
void source_token_policy(Context& context);        // step 15: VTRVR201
void reference_name_policy(Context& context);      // step 16: VTRVR301
void enforced_contract(Context& context);          // step 17: VTRVR401

// joins.cpp
void join_checks(Context& context);  // step 18: VTRVJ001, VTRVJ101, VTRVJ002, per SELECT

// naming.cpp
void column_name_checks(Context& context);  // step 19: VTRVN001, VTRVN002, VTRVN003, per column

// hygiene.cpp
void evaluate_literal_rules(Context& context);  // step 20: VTRVH001, VTRVH002, per comparison

// test_counts.cpp
void minimum_audits(Context& context);  // step 21: VTRVX001
void minimum_tests(Context& context);   // step 22: VTRVX002
// Whether the model only passes one dependency through; read by steps 21 and 22 through
// `Context::passthrough`, which computes it once.
[[nodiscard]] bool is_passthrough(Context& context);

// first_model.cpp
// Step 23, for the first model of the engine's order only: `first_model_checks` (VTRVH101,
// VTRVH201, VTRVX201), declared in rules/main.hpp because the engine also calls it on its own.

}  // namespace vesk::rules::_helpers::evaluation
