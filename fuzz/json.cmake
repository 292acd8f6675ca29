vesk_add_fuzzer(json_reader_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_reader_fuzz.cpp
                DEPS vesk_json)
