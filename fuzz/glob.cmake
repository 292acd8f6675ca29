vesk_add_fuzzer(glob_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/glob_fuzz.cpp DEPS vesk_glob)
