/*
 * Checks the UTF-8 layer: decoding one character at a byte offset with its length and validity,
 * lossy decoding of whole texts, validation, and encoding of one code point. Malformed input is
 * replaced by U+FFFD one maximal subpart at a time, and the tables pin exactly how many bytes each
 * replaced piece covers.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vesk::text {
namespace {

using namespace std::string_view_literals;

TEST(DecodeUtf8, ReportsCodePointAndLength) {
    struct Case {
        std::string_view name;
        std::string_view bytes;
        char32_t code_point;
        std::size_t length;
        bool valid;
    };
    // A bad lead byte, an overlong form, a surrogate or a value past U+10FFFF consumes one byte,
    // while a sequence cut short by the end of the text or by an ASCII byte consumes every byte it
    // had so far; both report U+FFFD and invalid.
    const Case cases[] = {
        {"ascii", "a", U'a', 1, true},
        {"nul byte", "\0x"sv, 0, 1, true},
        {"two bytes", "\xC3\xA9", 0xE9, 2, true},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"lone continuation", "\x80", 0xFFFD, 1, false},
        {"overlong lead C0", "\xC0\xAF", 0xFFFD, 1, false},
        {"lead F5", "\xF5\x80\x80\x80", 0xFFFD, 1, false},
        {"overlong three bytes", "\xE0\x80\x80", 0xFFFD, 1, false},
        {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
        {"truncated three bytes", "\xE2\x82", 0xFFFD, 2, false},
        {"truncated four bytes", "\xF0\x9F\x98", 0xFFFD, 3, false},
        {"interrupted by ascii", "\xF0\x9Fx", 0xFFFD, 2, false},
    };
    for (const Case& c : cases) {
        // Every row decodes at offset 0, so only the first character counts and trailing bytes,
        // such as the x after the NUL, are never read.
        const Decoded decoded = decode_utf8(c.bytes, 0);
        EXPECT_EQ(decoded.code_point, c.code_point) << c.name;
        EXPECT_EQ(decoded.length, c.length) << c.name;
        EXPECT_EQ(decoded.valid, c.valid) << c.name;
    }
}

// An offset equal to the length gives an invalid result of length zero, so a caller that advances
// by the length must test for the end itself or it would not move.
TEST(DecodeUtf8, PastTheEndConsumesNothing) {
    const Decoded decoded = decode_utf8("ab", 2);
    EXPECT_FALSE(decoded.valid);
    EXPECT_EQ(decoded.length, 0u);
}

TEST(DecodeLossy, OneReplacementPerMaximalSubpart) {
    struct Case {
        std::string_view name;
        std::string_view bytes;
        std::string_view expected;
    };
    // A truncated sequence collapses into one replacement, while overlong, surrogate and too-large
    // sequences give one per byte because their second byte already cannot continue them. Adjacent
    // literals are split so the following b is not read as another hex digit of the escape.
    const Case cases[] = {
        {"valid text unchanged", "h\xC3\xA9llo\0!"sv, "h\xC3\xA9llo\0!"sv},
        {"lone continuation bytes",
         "a\x80\xBF"
         "b",
         "a\uFFFD\uFFFDb"},
        {"truncated sequence is one subpart",
         "\xE2\x82"
         "b",
         "\uFFFDb"},
        {"truncated four bytes at end", "a\xF0\x9F\x98", "a\uFFFD"},
        {"overlong form byte by byte", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"surrogate byte by byte", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"too large byte by byte", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xF5\xFF", "\uFFFD\uFFFD"},
        {"subpart then valid", "\xE1\x80\xE2\x82\xAC", "\uFFFD\u20AC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_lossy(c.bytes), c.expected) << c.name;
        // A text is valid exactly when lossy decoding leaves it unchanged, which lets the same
        // table check is_valid_utf8.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected) << c.name;
    }
}

TEST(AppendUtf8, EncodesEveryLengthAndReplacesNonCharacters) {
    struct Case {
        std::string_view name;
        char32_t code_point;
        std::string_view expected;
    };
    // 0x7F and 0x80, and 0xFFFF and 0x10000, sit on either side of a length boundary; a surrogate
    // or a value past the range is written as the replacement character.
    const Case cases[] = {
        {"nul", 0, "\0"sv},
        {"one byte", 0x7F, "\x7F"},
        {"two bytes", 0x80, "\xC2\x80"},
        {"three bytes", 0xFFFF, "\xEF\xBF\xBF"},
        {"four bytes", 0x10000, "\xF0\x90\x80\x80"},
        {"surrogate", 0xD800, "\uFFFD"},
        {"too large", 0x110000, "\uFFFD"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vesk::text
