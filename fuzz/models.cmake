vesk_add_fuzzer(evaluate_request_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/evaluate_request_fuzz.cpp
                DEPS vesk_models)
