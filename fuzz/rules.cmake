vesk_add_fuzzer(selected_codes_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/selected_codes_fuzz.cpp
                DEPS vesk_rules)
vesk_add_fuzzer(project_rules_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/project_rules_fuzz.cpp
                DEPS vesk_rules)
