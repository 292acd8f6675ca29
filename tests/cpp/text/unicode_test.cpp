/*
 * Checks the Unicode property lookups against code points whose answers are fixed: the general
 * category, four binary properties, and the full lowercase mapping, which may turn one code point
 * into several. Rows include a point inside a range, a surrogate, private-use and unassigned
 * points, a noncharacter and a value past the last code point, so each lookup is tried at its
 * edges as well as on ordinary letters and digits.
 */
#include "text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vesk::text {
namespace {

TEST(Unicode, GeneralCategoryOfKnownCodePoints) {
    struct Case {
        std::string_view name;
        char32_t code_point;
        GeneralCategory expected;
    };
    // Unassigned points, noncharacters and values past the last code point all map to Cn, so
    // general_category() is expected to give a category for any char32_t instead of failing.
    const Case cases[] = {
        {"nul", 0x0000, GeneralCategory::Cc},
        {"space", 0x0020, GeneralCategory::Zs},
        {"capital A", 0x0041, GeneralCategory::Lu},
        {"digit zero", 0x0030, GeneralCategory::Nd},
        {"no-break space", 0x00A0, GeneralCategory::Zs},
        {"soft hyphen", 0x00AD, GeneralCategory::Cf},
        {"combining acute", 0x0301, GeneralCategory::Mn},
        {"line separator", 0x2028, GeneralCategory::Zl},
        {"zero width space", 0x200B, GeneralCategory::Cf},
        {"CJK inside a range", 0x4E2D, GeneralCategory::Lo},
        {"surrogate", 0xD800, GeneralCategory::Cs},
        {"private use", 0xE000, GeneralCategory::Co},
        {"unassigned", 0x0378, GeneralCategory::Cn},
        {"noncharacter", 0xFFFF, GeneralCategory::Cn},
        {"last plane private use", 0x10FFFD, GeneralCategory::Co},
        {"past the last code point", 0x110000, GeneralCategory::Cn},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(general_category(c.code_point), c.expected) << c.name;
    }
}

TEST(Unicode, BinaryProperties) {
    struct Case {
        std::string_view name;
        char32_t code_point;
        bool white_space, alphabetic, numeric, grapheme_extend;
    };
    // Each row checks all four properties at once, so it pins what does not hold as well as what
    // does: the zero width space is not white space, the roman numeral is both alphabetic and
    // numeric, and superscript two is numeric without being alphabetic.
    const Case cases[] = {
        {"tab", 0x0009, true, false, false, false},
        {"no-break space", 0x00A0, true, false, false, false},
        {"zero width space", 0x200B, false, false, false, false},
        {"ideographic space", 0x3000, true, false, false, false},
        {"letter", U'x', false, true, false, false},
        {"roman numeral", 0x2160, false, true, true, false},
        {"superscript two", 0x00B2, false, false, true, false},
        {"combining acute", 0x0301, false, false, false, true},
        {"zero width non-joiner", 0x200C, false, false, false, true},
        {"past the last code point", 0x110000, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_white_space(c.code_point), c.white_space) << c.name;
        EXPECT_EQ(is_alphabetic(c.code_point), c.alphabetic) << c.name;
        EXPECT_EQ(is_numeric(c.code_point), c.numeric) << c.name;
        EXPECT_EQ(is_grapheme_extend(c.code_point), c.grapheme_extend) << c.name;
    }
}

TEST(Unicode, FullLowercaseMapping) {
    struct Case {
        std::string_view name;
        char32_t code_point;
        std::u32string expected;
    };
    const Case cases[] = {
        {"ascii capital", U'Q', U"q"},
        {"ascii other", U'_', U"_"},
        {"latin-1 capital", 0x00C9, U"\u00E9"},
        {"dotted capital I expands", 0x0130, U"i\u0307"},
        {"greek capital sigma", 0x03A3, U"\u03C3"},
        {"already lower", 0x00DF, U"\u00DF"},
        {"deseret capital", 0x10400, U"\U00010428"},
        {"no case", 0x4E2D, U"\u4E2D"},
    };
    for (const Case& c : cases) {
        // append_lowercase adds to its output, so each row starts from a fresh empty string to
        // keep one row's result out of the next.
        std::u32string out;
        append_lowercase(out, c.code_point);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::text
