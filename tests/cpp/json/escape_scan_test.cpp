// Finding the bytes to escape a word or 16 bytes at a time gives the byte-at-a-time answer, and
// the written text escapes exactly those bytes wherever they stand in a long text.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/_helpers/escape_scan.hpp"
#include "json/main.hpp"

namespace json = vesk::json;

namespace {

void expect_every_scan_agrees(std::string_view text, const std::string& what) {
    for (std::size_t from = 0; from <= text.size(); ++from) {
        const std::size_t expected = json::_helpers::find_escape_bytes(text, from);
        EXPECT_EQ(json::_helpers::find_escape_words(text, from), expected)
            << what << " from " << from;
#if defined(__SSE2__)
        EXPECT_EQ(json::_helpers::find_escape_sse2(text, from), expected)
            << what << " from " << from;
#endif
        EXPECT_EQ(json::_helpers::find_escape(text, from), expected) << what << " from " << from;
    }
}

TEST(EscapeScan, EveryWayOfScanningFindsTheSameByte) {
    // Bytes next to the escaped ranges: the last control byte and the first byte past it, the
    // neighbours of the quote and the backslash, and bytes whose high bit is set.
    const std::string bytes =
        std::string("\x00\x1f\x20\x21\"\x23\x5b\\\x5d\x7f\x80\x9f\xa0\xff", 14);
    for (const char byte : bytes) {
        for (std::size_t at = 0; at < 40; ++at) {
            std::string text(41, 'x');
            text[at] = byte;
            expect_every_scan_agrees(text, "byte " +
                                               std::to_string(static_cast<unsigned char>(byte)) +
                                               " at " + std::to_string(at));
        }
    }
    // Random texts with escapes now and then, from a fixed seed.
    std::uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 70; ++i) {
            state = state * 1664525u + 1013904223u;
            const auto pick = static_cast<unsigned char>(state >> 24);
            text += static_cast<char>(pick < 8 ? bytes[pick] : pick);
        }
        expect_every_scan_agrees(text, "random round " + std::to_string(round));
    }
}

TEST(EscapeScan, LongTextsEscapeTheSameBytesAtEveryPosition) {
    struct Case {
        char byte;
        std::string_view written;
    };
    const Case cases[] = {
        {'"', R"(\")"},
        {'\\', R"(\\)"},
        {'\n', R"(\n)"},
        {'\t', R"(\t)"},
        {'\x01', R"(\u0001)"},
        {'\x1f', R"(\u001f)"},
        {'\0', R"(\u0000)"},
        {' ', " "},
        {'/', "/"},
        {'\x7f', "\x7f"},
        {'\xff', "\xff"},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 34; ++at) {
            std::string text(33, 'x');
            text.insert(at, 1, c.byte);
            std::string expected = "\"" + std::string(at, 'x');
            expected += c.written;
            expected += std::string(33 - at, 'x') + "\"";
            EXPECT_EQ(json::write_compact(json::Value(text)), expected)
                << "byte " << static_cast<int>(static_cast<unsigned char>(c.byte)) << " at " << at;
        }
    }
}

}  // namespace
