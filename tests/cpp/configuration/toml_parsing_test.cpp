#include "configuration/_helpers/toml_parsing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk::configuration::_helpers {
namespace {

TEST(TomlParsing, ReportShowsTheFaultyLineWithACaret) {
    const auto result = parse_toml_key("a = 1\nb = =\n", "vesk");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().substr(0, result.error().find('\n', 80)), "") << result.error();
}

}  // namespace
}  // namespace vesk::configuration::_helpers
