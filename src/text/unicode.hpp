// Unicode character properties from committed tables (tools/gen_unicode_tables.py).
//
//   if (general_category(c) == GeneralCategory::Mn || is_grapheme_extend(c)) { ... }
#pragma once

#include <string>

namespace vesk::text {

enum class GeneralCategory {
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
    Cn,
};

// Cn for unassigned code points and for values past U+10FFFF.
[[nodiscard]] GeneralCategory general_category(char32_t code_point);

[[nodiscard]] bool is_white_space(char32_t code_point);
[[nodiscard]] bool is_alphabetic(char32_t code_point);
// General category Nd, Nl or No.
[[nodiscard]] bool is_numeric(char32_t code_point);
[[nodiscard]] bool is_grapheme_extend(char32_t code_point);

// Appends the full lower-case mapping without conditions: one code point for most characters,
// U+0130 gives "i" followed by U+0307; a character without a mapping appends itself.
void append_lowercase(std::u32string& out, char32_t code_point);

}  // namespace vesk::text
