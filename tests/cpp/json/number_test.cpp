// Number kinds, ranges and the type and value errors of the numeric member kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "json/main.hpp"
#include "records.hpp"

namespace json = vesk::json;

namespace {

// Non-negative integers that fit become u64 and negative ones that fit become i64. Anything else
// becomes f64, including integers beyond those ranges and "-0".
TEST(Numbers, KindsAsRead) {
    struct Case {
        std::string_view name;
        std::string_view input;
        json::Value expected;
    };
    const Case cases[] = {
        {"zero", "0", json::Value(std::uint64_t{0})},
        {"u64 max", "18446744073709551615", json::Value(std::numeric_limits<std::uint64_t>::max())},
        {"beyond u64", "18446744073709551616", json::Value(18446744073709551616.0)},
        {"minus one", "-1", json::Value(std::int64_t{-1})},
        {"i64 min", "-9223372036854775808", json::Value(std::numeric_limits<std::int64_t>::min())},
        {"beyond i64", "-9223372036854775809", json::Value(-9223372036854775809.0)},
        {"minus zero", "-0", json::Value(-0.0)},
        {"one point zero", "1.0", json::Value(1.0)},
        {"exponent", "1e2", json::Value(100.0)},
        {"negative exponent", "25E-2", json::Value(0.25)},
        {"explicit plus exponent", "1.5e+3", json::Value(1500.0)},
        {"underflow", "1e-400", json::Value(0.0)},
        {"negative underflow", "-1e-400", json::Value(-0.0)},
        {"huge negative exponent", "123e-99999999999999999999", json::Value(0.0)},
        {"smallest subnormal", "5e-324", json::Value(5e-324)},
        // Subnormal results are values, not underflow: only a result that rounds to zero is.
        {"subnormal", "1e-320", json::Value(1e-320)},
        {"rounds up to the smallest subnormal", "3e-324", json::Value(5e-324)},
        {"rounds down to zero", "2e-324", json::Value(0.0)},
        {"largest double", "1.7976931348623157e308", json::Value(1.7976931348623157e308)},
        {"correct rounding", "2.2250738585072011e-308", json::Value(2.2250738585072011e-308)},
        {"many digits", "0.1000000000000000055511151231257827021181583404541015625",
         json::Value(0.1)},
    };
    for (const Case& c : cases) {
        auto value = json::read_value(c.input);
        ASSERT_TRUE(value) << c.name << ": " << value.error();
        // The kind is compared on its own, so an integer read as a float is reported plainly.
        EXPECT_EQ(value->kind(), c.expected.kind()) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
        // -0.0 compares equal to 0.0, so the sign of a zero or underflowed result needs its own
        // check.
        if (const double* d = c.expected.as_f64()) {
            EXPECT_EQ(std::signbit(*value->as_f64()), std::signbit(*d)) << c.name;
        }
    }
}

using records::Case;
using records::expect_failures;

// An integer out of range is an "invalid value", while a float of any form, even 3.0, is an
// "invalid type". A malformed number is reported as a syntax error before any type is considered.
TEST(Numbers, UnsignedMembersRejectOtherKinds) {
    const Case u32_cases[] = {
        {"too large", "4294967296",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        {"negative", " -1", "invalid value: integer `-1`, expected u32 at line 1 column 3"},
        {"fraction", "2.5", "invalid type: floating point `2.5`, expected u32 at line 1 column 3"},
        {"exponent", "1e2",
         "invalid type: floating point `100.0`, expected u32 at line 1 column 3"},
        {"whole float", "3.0",
         "invalid type: floating point `3.0`, expected u32 at line 1 column 3"},
        {"minus zero", "-0",
         "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
        {"string", "\"3\"", "invalid type: string \"3\", expected u32 at line 1 column 3"},
        {"string in quoted form", R"("a\tb\u0301")",
         R"(invalid type: string "a\tb\u{301}", expected u32 at line 1 column 12)"},
        {"null", "null", "invalid type: null, expected u32 at line 1 column 4"},
        {"boolean", "true", "invalid type: boolean `true`, expected u32 at line 1 column 4"},
        {"array", " [1]", "invalid type: sequence, expected u32 at line 1 column 1"},
        {"object", "{}", "invalid type: map, expected u32 at line 1 column 0"},
        {"broken number wins", "-x", "invalid number at line 1 column 2"},
    };
    expect_failures<std::uint32_t>(u32_cases);

    // Text beyond u64 has already become a double, so it fails as a floating-point type error and
    // is printed in its shortest round-trip form.
    const Case u64_cases[] = {
        {"beyond u64", "18446744073709551616",
         "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 20"},
        {"negative", "-5", "invalid value: integer `-5`, expected u64 at line 1 column 2"},
    };
    expect_failures<std::uint64_t>(u64_cases);

    // 9223372036854775808 still fits u64, so it is read as an integer and rejected as an
    // out-of-range value rather than a wrong type.
    const Case i64_cases[] = {
        {"beyond i64", "9223372036854775808",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        {"fraction", "-0.5",
         "invalid type: floating point `-0.5`, expected i64 at line 1 column 4"},
    };
    expect_failures<std::int64_t>(i64_cases);

    // An f64 member rejects overflow as "out of range" instead of storing infinity.
    const Case f64_cases[] = {
        {"string", "\"1\"", "invalid type: string \"1\", expected f64 at line 1 column 3"},
        {"overflow", "1e309", "number out of range at line 1 column 5"},
    };
    expect_failures<double>(f64_cases);
}

// Both ends of each integer range are accepted, and an f64 member takes integer text as its double
// value.
TEST(Numbers, AcceptedRanges) {
    EXPECT_EQ(json::read<std::uint32_t>("4294967295").value(), 4294967295u);
    EXPECT_EQ(json::read<std::uint32_t>("0").value(), 0u);
    EXPECT_EQ(json::read<std::int64_t>("-9223372036854775808").value(),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(json::read<std::int64_t>("9223372036854775807").value(),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(json::read<double>("7").value(), 7.0);
    EXPECT_EQ(json::read<double>("-7").value(), -7.0);
}

}  // namespace
