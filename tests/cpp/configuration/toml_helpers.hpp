// Builds parsed TOML values for the tests from TOML source text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "configuration/_helpers/toml_parsing.hpp"

namespace vesk::configuration::_helpers::testing {

// The value of `v = <source>`, for a source that must parse.
inline TomlValue toml_value(std::string_view source) {
    auto parsed = parse_toml_key("v = " + std::string(source) + "\n", "v");
    EXPECT_TRUE(parsed.has_value()) << source << "\n" << (parsed ? "" : parsed.error());
    if (!parsed || !parsed->has_value()) {
        return TomlValue{std::string()};
    }
    return std::move(**parsed);
}

// The value of the table `[v]` written with `body` as its lines.
inline TomlValue toml_table(std::string_view body) {
    auto parsed = parse_toml_key("[v]\n" + std::string(body) + "\n", "v");
    EXPECT_TRUE(parsed.has_value()) << body << "\n" << (parsed ? "" : parsed.error());
    if (!parsed || !parsed->has_value()) {
        return TomlValue{TomlTable{}};
    }
    return std::move(**parsed);
}

}  // namespace vesk::configuration::_helpers::testing
