#include "text/fill.hpp"

#include <algorithm>

namespace vesk::text::_helpers {

std::string fill_pieces(std::string_view pattern, std::span<const Piece> pieces) {
    std::string out;
    std::size_t reserve = pattern.size();
    for (const Piece& piece : pieces) {
        reserve += piece.text().size();
    }
    out.reserve(reserve);
    std::size_t next_piece = 0;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t placeholder = pattern.find("{}", at);
        if (placeholder == std::string_view::npos || next_piece == pieces.size()) {
            break;
        }
        out.append(pattern.substr(at, placeholder - at));
        out.append(pieces[next_piece++].text());
        at = placeholder + 2;
    }
    out.append(pattern.substr(std::min(at, pattern.size())));
    return out;
}

}  // namespace vesk::text::_helpers
