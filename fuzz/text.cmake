vesk_add_fuzzer(text_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_fuzz.cpp DEPS vesk_text)
