#include "configuration/_helpers/toml_parsing.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk::configuration::_helpers {
namespace {

struct ReportCase {
    std::string_view name;
    std::string text;
    std::string expected_head;  // the report without the parser's own description
};

TEST(TomlParsing, ReportFrameAroundTheFaultyLine) {
    const std::string ten_lines = "a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\n";
    const ReportCase cases[] = {
        {"second line", "a = 1\nb = =\n",
         "TOML parse error at line 2, column 5\n  |\n2 | b = =\n  |     ^\n"},
        {"column counts characters, not bytes", "\"\xc3\xa9t\xc3\xa9\" = =\n",
         "TOML parse error at line 1, column 9\n  |\n1 | \"\xc3\xa9t\xc3\xa9\" = =\n  |         "
         "^\n"},
        {"two-digit line numbers widen the gutter", ten_lines + "j = ]\n",
         "TOML parse error at line 10, column 5\n   |\n10 | j = ]\n   |     ^\n"},
        {"carriage return is not shown", "a = 1\r\nb = =\r\n",
         "TOML parse error at line 2, column 5\n  |\n2 | b = =\n  |     ^\n"},
        {"repeated key", "a = 1\na = 2\n",
         "TOML parse error at line 2, column 5\n  |\n2 | a = 2\n  |     ^\n"},
        {"table defined twice", "[a]\n[a]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [a]\n  | ^\n"},
    };
    for (const auto& c : cases) {
        const auto result = parse_toml_key(c.text, "vesk");
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().substr(0, c.expected_head.size()), c.expected_head) << c.name;
        // The parser's description follows on its own line, and the report ends with a newline.
        EXPECT_GT(result.error().size(), c.expected_head.size() + 1) << c.name;
        EXPECT_TRUE(result.error().ends_with('\n')) << c.name;
        EXPECT_EQ(result.error().find('\n', c.expected_head.size()), result.error().size() - 1)
            << c.name;
    }
}

TEST(TomlParsing, FindsOnlyTheRequestedTopLevelKey) {
    auto absent = parse_toml_key("[other]\nvesk = 1\n", "vesk");
    ASSERT_TRUE(absent.has_value());
    EXPECT_FALSE(absent->has_value());

    auto empty = parse_toml_key("", "vesk");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->has_value());

    auto table = parse_toml_key("[vesk]\nb = 1\na = [1.5, \"x\"]\nB.c = true\n", "vesk");
    ASSERT_TRUE(table.has_value() && table->has_value());
    const TomlTable& entries = (*table)->as_table();
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].key, "B");  // byte order, whatever the file order
    EXPECT_EQ(entries[1].key, "a");
    EXPECT_EQ(entries[2].key, "b");
    EXPECT_EQ(entries[1].value.as_array().size(), 2U);
    EXPECT_EQ(find_entry(entries, "b")->as_integer(), 1);
    EXPECT_EQ(find_entry(entries, "c"), nullptr);
}

TEST(TomlParsing, HostileNestingIsRefusedWithAReport) {
    // A dotted key with very many parts would make the parser descend once per part.
    std::string header = "[a";
    for (int i = 0; i < 200000; ++i) {
        header += ".a";
    }
    const auto overlong = parse_toml_key(header + "]\n", "a");
    ASSERT_FALSE(overlong.has_value());
    EXPECT_TRUE(overlong.error().starts_with("TOML parse error at line 1, column 129\n"))
        << overlong.error().substr(0, 200);

    std::string key = "x";
    for (std::size_t i = 1; i < max_toml_key_parts; ++i) {
        key += ".x";
    }
    EXPECT_TRUE(parse_toml_key(key + " = 1\n", "x").has_value());
    EXPECT_FALSE(parse_toml_key(key + ".x = 1\n", "x").has_value());
    // Dots inside strings and comments, and floats, are no key parts.
    EXPECT_TRUE(parse_toml_key("s = \"" + std::string(500, '.') + "\" # " + std::string(500, '.') +
                                   "\nf = [1.5, 2.5, 3.5]\n",
                               "s")
                    .has_value());

    // Dotted keys inside nested inline tables multiply into a tree far deeper than either
    // limit alone allows; the whole document is refused, whichever key holds it.
    std::string stacked = "other = ";
    for (int i = 0; i < 250; ++i) {
        stacked += "{" + key + " = ";
    }
    stacked += "1" + std::string(250, '}') + "\n";
    const auto multiplied = parse_toml_key(stacked, "vesk");
    ASSERT_FALSE(multiplied.has_value());
    EXPECT_TRUE(multiplied.error().starts_with("TOML parse error at line 1, column "))
        << multiplied.error().substr(0, 200);
    EXPECT_TRUE(multiplied.error().ends_with("nested more than 512 levels deep\n"))
        << multiplied.error().substr(0, 200);

    // Nested arrays inside the value that is read are bounded as well.
    std::string deep = "vesk = ";
    deep += std::string(200, '[');
    deep += std::string(200, ']');
    const auto nested = parse_toml_key(deep + "\n", "vesk");
    ASSERT_FALSE(nested.has_value());
    EXPECT_TRUE(nested.error().starts_with("TOML parse error at line 1, column 136\n"))
        << nested.error();
    EXPECT_TRUE(parse_toml_key(deep + "\n", "other").has_value());
}

}  // namespace
}  // namespace vesk::configuration::_helpers
