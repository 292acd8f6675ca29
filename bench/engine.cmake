add_executable(engine_bench ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp)
target_link_libraries(engine_bench PRIVATE vesk_options vesk_engine vesk_models vesk_digest vesk_files)
