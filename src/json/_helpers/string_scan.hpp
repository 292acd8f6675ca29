// Scans the body of one JSON string: the standard escapes, surrogate pairs combined into one code
// point, raw control characters refused, and the result checked to be UTF-8. `\u0000` is legal,
// so the result is a byte range, never a C string.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json/_helpers/scan_error.hpp"

namespace vesk::json::_helpers {

// `p` stands after the opening quote; on success it stands after the closing quote. The result
// points into the text when the string has no escapes, otherwise into `scratch`.
[[nodiscard]] std::expected<std::string_view, ScanError> scan_string(const char* begin,
                                                                     const char*& p,
                                                                     const char* end,
                                                                     std::string& scratch);

}  // namespace vesk::json::_helpers
