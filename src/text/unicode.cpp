/*
 * Answers character-property questions by binary search over tables included from generated files.
 * The general category comes from runs keyed by their first code point, and the boolean properties
 * come from inclusive ranges. The lower-case mapping checks a list of multi-character mappings
 * first, then a sorted list of one-to-one mappings. The searches give correct answers only while
 * each table is sorted by its first field and its ranges do not overlap.
 */
#include "text/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace vesk::text {

namespace {

// A run covers the code points from first up to one less than the next run's first.
struct CategoryRun {
    char32_t first;
    GeneralCategory category;
};

struct Range {
    char32_t first;
    char32_t last;
};

struct SimpleMapping {
    char32_t from;
    char32_t to;
};

// Only the first count entries of to are used.
struct MultiMapping {
    char32_t from;
    std::array<char32_t, 3> to;
    std::uint8_t count;
};

using enum GeneralCategory;

constexpr CategoryRun category_runs[] = {
#include "text/_tables/general_category.inc"
};

constexpr Range white_space_ranges[] = {
#include "text/_tables/white_space.inc"
};

constexpr Range grapheme_extend_ranges[] = {
#include "text/_tables/grapheme_extend.inc"
};

constexpr Range alphabetic_ranges[] = {
#include "text/_tables/alphabetic.inc"
};

constexpr SimpleMapping lowercase_simple[] = {
#include "text/_tables/lowercase_simple.inc"
};

constexpr MultiMapping lowercase_multi[] = {
#include "text/_tables/lowercase_multi.inc"
};

constexpr char32_t max_code_point = 0x10FFFF;

// Works on any array of Range. For example, with {0x09,0x0D},{0x20,0x20}, code point 0x0B makes
// after point at the 0x20 range; the range before it ends at 0x0D, so the result is true. 0x10
// fails that same check, and 0x05 yields after equal to begin, so it is false.
bool in_ranges(const auto& ranges, char32_t code_point) {
    // The first range that starts after the code point; the one before it may hold it.
    const auto after =
        std::upper_bound(std::begin(ranges), std::end(ranges), code_point,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(ranges) && code_point <= std::prev(after)->last;
}

}  // namespace

GeneralCategory general_category(char32_t code_point) {
    // Without this, values past U+10FFFF would take the category of the last run.
    if (code_point > max_code_point) {
        return Cn;
    }
    const auto after =
        std::upper_bound(std::begin(category_runs), std::end(category_runs), code_point,
                         [](char32_t value, const CategoryRun& run) { return value < run.first; });
    // The table starts at U+0000, so `after` is never the first run.
    return std::prev(after)->category;
}

bool is_white_space(char32_t code_point) {
    return in_ranges(white_space_ranges, code_point);
}

bool is_alphabetic(char32_t code_point) {
    return in_ranges(alphabetic_ranges, code_point);
}

bool is_numeric(char32_t code_point) {
    const GeneralCategory category = general_category(code_point);
    return category == Nd || category == Nl || category == No;
}

bool is_grapheme_extend(char32_t code_point) {
    return in_ranges(grapheme_extend_ranges, code_point);
}

void append_lowercase(std::u32string& out, char32_t code_point) {
    // ASCII is handled directly: A to Z gain 0x20, and every other ASCII code point appends
    // itself.
    if (code_point < 0x80) {
        out.push_back(code_point >= U'A' && code_point <= U'Z' ? code_point + 0x20 : code_point);
        return;
    }
    // A linear scan runs before the simple table, so a character listed here takes its
    // multi-character form.
    for (const MultiMapping& mapping : lowercase_multi) {
        if (mapping.from == code_point) {
            out.append(mapping.to.data(), mapping.count);
            return;
        }
    }
    // lower_bound finds the first mapping whose from is not below the code point; it is a match
    // only when from is equal.
    const auto found = std::lower_bound(
        std::begin(lowercase_simple), std::end(lowercase_simple), code_point,
        [](const SimpleMapping& mapping, char32_t value) { return mapping.from < value; });
    if (found != std::end(lowercase_simple) && found->from == code_point) {
        out.push_back(found->to);
    } else {
        out.push_back(code_point);
    }
}

}  // namespace vesk::text
