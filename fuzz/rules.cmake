vesk_add_fuzzer(selected_codes_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selected_codes_fuzz.cpp
                DEPS vesk_rules)
vesk_add_fuzzer(query_facts_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/query_facts_fuzz.cpp
                DEPS vesk_rules SEEDS ${VESK_SOURCE_ROOT}/tests/cpp/sql/models)
