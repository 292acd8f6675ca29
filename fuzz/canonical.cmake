vesk_add_fuzzer(canonical_json_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/canonical_json_fuzz.cpp
                DEPS tolvi_policy vesk_models)
