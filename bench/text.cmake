add_executable(text_bench ${CMAKE_CURRENT_SOURCE_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE vesk_options vesk_text vesk_digest)
