# Shared build settings and the three ways a component adds a target:
#   vesk_add_library(vesk_json SOURCES a.cpp b.cpp DEPS vesk_text)
#   vesk_add_gtest(json_tests SOURCES reader_test.cpp DEPS vesk_json)
#   vesk_add_fuzzer(json_reader_fuzz SOURCES json_reader_fuzz.cpp DEPS vesk_json)

set(VESK_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(VESK_SHARED_DIR ${VESK_SOURCE_ROOT}/../shared CACHE PATH "Shared test data folder")

add_library(vesk_options INTERFACE)
target_include_directories(vesk_options INTERFACE ${VESK_SOURCE_ROOT}/src)
target_compile_options(vesk_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                              -Wimplicit-fallthrough)
if(VESK_WERROR)
  target_compile_options(vesk_options INTERFACE -Werror)
endif()
if(VESK_SANITIZE)
  target_compile_options(vesk_options INTERFACE -fsanitize=address,undefined
                                                -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vesk_options INTERFACE -fsanitize=address,undefined)
endif()
if(VESK_FUZZ)
  # Instrument every library for coverage so the fuzzers can steer into them.
  target_compile_options(vesk_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

function(vesk_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC vesk_options ${ARG_DEPS})
endfunction()

function(vesk_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vesk_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # Helpers shared by several components' tests live in tests/cpp/support.
  target_include_directories(${name} PRIVATE ${VESK_SOURCE_ROOT}/tests/cpp)
  target_compile_definitions(${name} PRIVATE VESK_SHARED_DIR="${VESK_SHARED_DIR}"
                                             VESK_SOURCE_DIR="${VESK_SOURCE_ROOT}")
  # g++ 12 at -O3 reports -Wrestrict inside libstdc++'s own string concatenation in test tables
  # (a false alarm of that compiler); the library code keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-restrict)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# A fuzzer runs for VESK_FUZZ_SECONDS inside ctest, starting from its seed folder
# fuzz/corpus/<name> when one exists and from any further SEEDS folders (test fixtures).
set(VESK_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzzer runs under ctest")
function(vesk_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT VESK_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vesk_options ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  set(seeds ${VESK_SOURCE_ROOT}/fuzz/corpus/${name})
  set(args -max_total_time=${VESK_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096 -print_final_stats=0
           -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-work/${name}- ${work})
  if(EXISTS ${seeds})
    list(APPEND args ${seeds})
  endif()
  list(APPEND args ${ARG_SEEDS})
  add_test(NAME ${name} COMMAND sh -c "mkdir -p '${work}' && exec \"$0\" \"$@\"" $<TARGET_FILE:${name}> ${args})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
endfunction()

# A component is every .cpp below its folder, so that people working on different files of
# one component never edit the same list. A folder with no sources yet adds nothing.
function(vesk_add_component name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    vesk_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vesk_options ${ARG_DEPS})
  endif()
endfunction()

# One test executable for every *_test.cpp below the calling tests folder.
function(vesk_add_component_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    vesk_add_gtest(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
