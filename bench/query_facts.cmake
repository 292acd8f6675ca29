# The query facts benchmark: parse plus every query fact against parse plus rendering on the
# shared SQL corpus replicated to 20 MB, the dependency-call scan of a 16 MiB hostile text, and
# a long comparison chain. Run: build/.../bench/query_facts_bench
add_executable(query_facts_bench ${CMAKE_CURRENT_SOURCE_DIR}/query_facts_bench.cpp)
target_link_libraries(query_facts_bench PRIVATE vesk_options vesk_rules)
target_compile_definitions(query_facts_bench PRIVATE VESK_SHARED_DIR="${VESK_SHARED_DIR}")
