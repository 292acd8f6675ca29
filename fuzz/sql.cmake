vesk_add_fuzzer(sql_parse_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sql_parse_fuzz.cpp DEPS vesk_sql
                SEEDS ${VESK_SOURCE_ROOT}/tests/cpp/sql/models)
