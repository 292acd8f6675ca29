# The SQL parser benchmark: byte scan, tokenizer and full parse (with rendering) over the shared
# SQL corpus replicated to at least 20 MB, plus peak memory. Run: build/.../bench/sql_parse_bench
add_executable(sql_parse_bench ${CMAKE_CURRENT_SOURCE_DIR}/sql_parse_bench.cpp)
target_link_libraries(sql_parse_bench PRIVATE vesk_options vesk_sql)
target_compile_definitions(sql_parse_bench PRIVATE VESK_SHARED_DIR="${VESK_SHARED_DIR}"
                                                   VESK_SOURCE_DIR="${VESK_SOURCE_ROOT}")
