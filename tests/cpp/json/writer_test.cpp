// Float layout, string escaping, compact and canonical order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "json/main.hpp"

namespace json = vesk::json;

namespace {

TEST(Writer, FloatLayout) {
    struct Case {
        double value;
        std::string_view expected;
    };
    const Case cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {123.25, "123.25"},
        {100.0, "100.0"},
        {0.00001, "0.00001"},
        {0.000123, "0.000123"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1.5e15, "1500000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.2345678901234568e+20, "1.2345678901234568e+20"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    // Fixed notation covers 0.00001 through 1500000000000000.0, while 0.000001 and 1e16 already
    // switch to exponent form. The literal 9007199254740993.0 cannot be held exactly and rounds to
    // 2^53, which is why 9007199254740992.0 is expected.
    for (const Case& c : cases) {
        EXPECT_EQ(json::format_double(c.value), c.expected) << c.expected;
        // Non-finite values are written as null, which cannot give back the same double, and NaN
        // never compares equal anyway. So only finite cases are read back.
        if (std::isfinite(c.value)) {
            // Every layout reads back to the same double.
            auto back = json::read<double>(c.expected);
            ASSERT_TRUE(back) << c.expected;
            EXPECT_EQ(*back, c.value) << c.expected;
        }
    }
}

TEST(Writer, StringEscaping) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        {"empty", "", R"("")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"slash and non-ASCII raw", "a/\xc3\xa9\xe2\x82\xac", "\"a/\xc3\xa9\xe2\x82\xac\""},
        {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other controls", "\x01\x1f\x0b"sv, R"("\u0001\u001f\u000b")"},
        {"NUL", "a\0b"sv, R"("a\u0000b")"},
        {"DEL stays raw", "\x7f", "\"\x7f\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::write_compact(json::Value(std::string(c.input))), c.expected) << c.name;
        // Reading the written text back checks that escaping and unescaping agree byte for byte,
        // including the empty string and the embedded NUL.
        auto back = json::read<std::string>(c.expected);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(*back, c.input) << c.name;
    }
}

TEST(Writer, CompactKeepsOrderAndCanonicalSortsByBytes) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view compact;
        std::string_view canonical;
    };
    // Canonical order compares raw key bytes. B (0x42) sorts before a (0x61), and a sorts before
    // a_b before ab because _ is 0x5F and b is 0x62. The two-byte key's lead byte 0xC3 sorts after
    // z (0x7A). Sorting applies at every level, including objects inside arrays.
    const Case cases[] = {
        {"capitals first", R"({"b":1,"a":2,"B":3})", R"({"b":1,"a":2,"B":3})",
         R"({"B":3,"a":2,"b":1})"},
        {"prefix sorts first", R"({"ab":1,"a_b":2,"a":3})", R"({"ab":1,"a_b":2,"a":3})",
         R"({"a":3,"a_b":2,"ab":1})"},
        {"nested in arrays", R"([{"z":{"y":1,"x":2},"a":[{"d":1,"c":2}]},{"b":0,"a":0}])",
         R"([{"z":{"y":1,"x":2},"a":[{"d":1,"c":2}]},{"b":0,"a":0}])",
         R"([{"a":[{"c":2,"d":1}],"z":{"x":2,"y":1}},{"a":0,"b":0}])"},
        {"non-ASCII after ASCII", "{\"\xc3\xa9\":1,\"z\":2}", "{\"\xc3\xa9\":1,\"z\":2}",
         "{\"z\":2,\"\xc3\xa9\":1}"},
        {"empty containers", R"({"a":{},"b":[],"c":""})", R"({"a":{},"b":[],"c":""})",
         R"({"a":{},"b":[],"c":""})"},
        {"whitespace dropped", " { \"a\" : [ 1 , 2.50 , -3 , true , null ] } ",
         R"({"a":[1,2.5,-3,true,null]})", R"({"a":[1,2.5,-3,true,null]})"},
    };
    for (const Case& c : cases) {
        // Compact output keeps document order and only drops whitespace, though numbers are
        // rewritten too: 2.50 becomes 2.5.
        auto value = json::read_value(c.input);
        ASSERT_TRUE(value) << c.name << ": " << value.error();
        EXPECT_EQ(json::write_compact(*value), c.compact) << c.name;
        EXPECT_EQ(json::write_canonical(*value), c.canonical) << c.name;
    }
}

}  // namespace
