# The decision-literal checks on models with very many literals. Run: build/.../bench/literal_rules_bench
add_executable(literal_rules_bench ${CMAKE_CURRENT_SOURCE_DIR}/literal_rules_bench.cpp)
target_link_libraries(literal_rules_bench PRIVATE vesk_options vesk_rules)
