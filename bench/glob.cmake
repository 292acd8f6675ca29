add_executable(glob_bench ${CMAKE_CURRENT_SOURCE_DIR}/glob_bench.cpp)
target_link_libraries(glob_bench PRIVATE vesk_options vesk_glob)
