vesk_add_fuzzer(selected_codes_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selected_codes_fuzz.cpp
                DEPS vesk_rules)
vesk_add_fuzzer(query_facts_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/query_facts_fuzz.cpp
                DEPS vesk_rules SEEDS ${VESK_SOURCE_ROOT}/tests/cpp/sql/models)

# Model evaluation: any bytes as one model's SQL, every built-in rule selected.
vesk_add_fuzzer(evaluate_model_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/evaluate_model_fuzz.cpp
                DEPS vesk_rules SEEDS ${VESK_SOURCE_ROOT}/tests/cpp/sql/models)
# The model-name, layer, reference, join and column-name checks through evaluate_model, with
# any bytes as the model's name, path and SQL.
vesk_add_fuzzer(evaluate_model_names_fuzz
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/evaluate_model_names_fuzz.cpp DEPS vesk_rules
                SEEDS ${VESK_SOURCE_ROOT}/tests/cpp/sql/models)

vesk_add_fuzzer(project_rules_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/project_rules_fuzz.cpp
                DEPS vesk_rules)
