vesk_add_fuzzer(evaluate_json_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/evaluate_json_fuzz.cpp
                DEPS vesk_engine)
