vesk_add_fuzzer(skill_marker_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/skill_marker_fuzz.cpp
                DEPS tolvi_policy)
