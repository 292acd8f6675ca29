// Splitting a path or a name into its pieces. Nothing is trimmed: the text between two adjacent
// separators, before a leading one or after a trailing one is an empty piece, so "models//x.sql"
// has three components. Each piece is a view at its own place in the text, never a copy.
//
//   std::vector<std::string_view> components;
//   split_into(model.relative_path, '/', components);
#pragma once

#include <string_view>
#include <vector>

namespace vesk::rules::_helpers::domain_layout {

// Replaces the contents of `pieces` with the pieces of `text`; there is always at least one.
inline void split_into(std::string_view text, char separator,
                       std::vector<std::string_view>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
}

[[nodiscard]] inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    split_into(text, separator, pieces);
    return pieces;
}

}  // namespace vesk::rules::_helpers::domain_layout
