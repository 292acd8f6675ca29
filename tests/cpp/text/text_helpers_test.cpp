/*
 * Checks the small text helpers through table-driven cases: trimming of Unicode white space
 * together with the blank check, case folding limited to ASCII, quoting with escapes, positional
 * placeholder filling, and English descriptions of operating-system error numbers. Each table row
 * carries a name that is streamed into the failure message, so a broken row can be told apart from
 * the others in the same loop.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/ascii.hpp"
#include "text/fill.hpp"
#include "text/os_error.hpp"
#include "text/quoted.hpp"
#include "text/trim.hpp"

namespace vesk::text {
namespace {

using namespace std::string_view_literals;

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    // The rows pin that trimming stops at the first byte that is not part of a white-space
    // character. A zero width space, a NUL, an invalid byte or an incomplete sequence survives at
    // either end, while no-break, ideographic and separator characters are removed. Rows holding a
    // NUL use sv literals because a plain literal turned into a string_view would end at its first
    // NUL.
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii blanks and tabs", " \t a b \r\n", "a b"},
        {"no-break space is white space", "\u00A0x\u00A0", "x"},
        {"zero width space is not", "\u200Bx\u200B", "\u200Bx\u200B"},
        {"ideographic and line separators", "\u3000\u2028x\u2029", "x"},
        {"nul is not white space", "\0 x \0"sv, "\0 x \0"sv},
        {"invalid byte stops trimming", " \xFF x \xFF ", "\xFF x \xFF"},
        {"only white space", " \u00A0\u3000 ", ""},
        {"stray continuation after white space", "x\u2000\x80", "x\u2000\x80"},
        {"truncated sequence at the end", "x \xE2\x80", "x \xE2\x80"},
        {"truncated sequence before white space", "\xE2\x80 ", "\xE2\x80"},
        {"four-byte character before white space", "\U0001F600\u3000", "\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_white_space(c.input), c.expected) << c.name;
        // A text counts as blank exactly when trimming leaves nothing, so the same table checks
        // is_blank: true for the empty and only-white-space rows, false for every other row.
        EXPECT_EQ(is_blank(c.input), c.expected.empty()) << c.name;
    }
}

TEST(Ascii, FoldsOnlyAsciiLetters) {
    // Accented capitals and other non-ASCII letters pass through untouched while the ASCII letters
    // beside them are folded; digits and the underscore keep their form.
    EXPECT_EQ(ascii_lowercase("ÀBC_Éz9"), "Àbc_Éz9");
    EXPECT_EQ(ascii_uppercase("àbc_éZ9"), "àBC_éZ9");
    // The sv literals keep the embedded NUL, so this shows folding runs over the full length
    // instead of ending at the NUL.
    EXPECT_EQ(ascii_lowercase("A\0B"sv), "a\0b"sv);
    // A single byte at or above 0x80 is returned unchanged by the character-level fold.
    EXPECT_EQ(ascii_lower('\xC3'), '\xC3');
    EXPECT_EQ(ascii_upper('@'), '@');
}

TEST(Quoted, EscapesEachClass) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain", "orders", R"("orders")"},
        {"empty", "", R"("")"},
        {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
        {"single quote unchanged", "it's", R"("it's")"},
        {"named controls", "\t\r\n\0"sv, R"("\t\r\n\0")"},
        {"other control", "\x01\x7F", R"("\u{1}\u{7f}")"},
        {"c1 control", "\u0085", R"("\u{85}")"},
        {"format character", "a\u200Bb", R"("a\u{200b}b")"},
        {"no-break space", "a\u00A0b", R"("a\u{a0}b")"},
        {"line separator", "\u2028", R"("\u{2028}")"},
        {"unassigned", "\u0378", R"("\u{378}")"},
        {"private use", "\U000F0000", R"("\u{f0000}")"},
        {"combining mark", "e\u0301", R"("e\u{301}")"},
        {"printable non-ascii unchanged", "caf\u00E9 \u4E2D \U0001F600",
         "\"caf\u00E9 \u4E2D \U0001F600\""},
        {"invalid bytes shown as replacement", "a\xFF", "\"a\uFFFD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(c.input), c.expected) << c.name;
    }
}

// Each row calls fill() while the table is built and keeps the result as an owned string, so the
// loop only compares. Placeholders are filled left to right, a surplus placeholder stays as
// written, a surplus argument is dropped, and text that came from an argument is not searched
// again. Only the exact pair {} is a placeholder, and the largest 64-bit unsigned value prints in
// full.
TEST(Fill, ReplacesPlaceholdersInOrder) {
    const std::string owned = "owned";
    struct Case {
        std::string_view name;
        std::string actual;
        std::string_view expected;
    };
    const Case cases[] = {
        {"texts", fill("{} and {}", "a", owned), "a and owned"},
        {"integers", fill("{} {} {}", -7, std::uint64_t{18446744073709551615u}, 0),
         "-7 18446744073709551615 0"},
        {"extra placeholder kept", fill("{} at {}", "x"), "x at {}"},
        {"extra argument ignored", fill("only {}", "a", "b"), "only a"},
        {"no arguments", fill("plain {}"), "plain {}"},
        {"braces in argument not expanded", fill("{}{}", "{}", "z"), "{}z"},
        {"lone braces untouched", fill("{x} { } {}", 1), "{x} { } 1"},
        {"nul inside argument", fill("[{}]", "a\0b"sv), "[a\0b]"sv},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

TEST(OsError, DescribesErrorNumberInEnglish) {
    EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
    // A number with no known description still gets a text, and the suffix repeats the raw number
    // in every case.
    EXPECT_EQ(os_error_text(123456), "Unknown error 123456 (os error 123456)");
}

}  // namespace
}  // namespace vesk::text
