vesk_add_fuzzer(config_toml_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/config_toml_fuzz.cpp
                DEPS vesk_configuration)
