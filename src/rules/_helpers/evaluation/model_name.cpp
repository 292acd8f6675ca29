#include "rules/_helpers/evaluation/model_name.hpp"

#include <algorithm>

namespace vesk::rules::_helpers::evaluation {

namespace {

constexpr std::string_view separator = "__";
constexpr std::size_t max_pieces = 4;

// Domain, entity and source: a lower-case ASCII letter, then lower-case letters, digits and "_".
bool is_word_piece(std::string_view piece) {
    if (piece.empty() || piece.front() < 'a' || piece.front() > 'z') {
        return false;
    }
    return std::ranges::all_of(
        piece, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

std::optional<NameParts> parse_name(std::string_view name) {
    // Split left to right, giving up as soon as a fifth piece shows, so a long name costs no
    // more than its first four pieces.
    std::array<std::string_view, max_pieces> pieces{};
    std::size_t count = 0;
    std::string_view rest = name;
    while (true) {
        if (count == max_pieces) {
            return std::nullopt;
        }
        const std::size_t cut = rest.find(separator);
        if (cut == std::string_view::npos) {
            pieces[count++] = rest;
            break;
        }
        pieces[count++] = rest.substr(0, cut);
        rest.remove_prefix(cut + separator.size());
    }
    if (count < 3) {
        return std::nullopt;
    }
    const LayerRow* layer = layer_row(pieces[1]);
    if (layer == nullptr || !is_word_piece(pieces[0]) || !is_word_piece(pieces[2])) {
        return std::nullopt;
    }
    if (count == 4 && !is_word_piece(pieces[3])) {
        return std::nullopt;
    }
    NameParts parts;
    parts.domain = pieces[0];
    parts.layer = layer->token;
    if (count == 4) {
        parts.source = std::string(pieces[3]);
    }
    parts.view = layer->token.ends_with("_v");
    return parts;
}

std::optional<std::string_view> second_name_piece(std::string_view name) {
    const std::size_t first = name.find(separator);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(first + separator.size());
    return rest.substr(0, rest.find(separator));
}

}  // namespace vesk::rules::_helpers::evaluation
