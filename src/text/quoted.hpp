// The quoted form in which messages show names and source tokens: the text between double
// quotes with \" \\ \t \r \n \0 escapes, and \u{hex} for every other control character,
// every character that is not printable and every combining mark.
//
//   fill("CTE {} has a meaningless name", quoted(name))  // CTE "cte1" has a meaningless name
#pragma once

#include <string>
#include <string_view>

namespace vesk::text {

// Not printable: general category Cc, Cf, Cs, Co, Cn, Zl, Zp, or a space separator other than
// U+0020. A combining mark is a Grapheme_Extend character. Each maximal invalid UTF-8 subpart
// is shown as U+FFFD.
[[nodiscard]] std::string quoted(std::string_view text);

}  // namespace vesk::text
