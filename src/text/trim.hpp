// Trimming by Unicode White_Space and the blank test built on it.
//
//   if (is_blank(reason)) { return fail("reason must not be empty"); }
#pragma once

#include <string_view>

namespace vesk::text {

// The text without leading and trailing White_Space characters. Invalid UTF-8 is never white
// space, so trimming stops at it.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// True when the text is empty after trimming.
[[nodiscard]] bool is_blank(std::string_view text);

}  // namespace vesk::text
