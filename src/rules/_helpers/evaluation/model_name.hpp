// The model-name grammar: <domain>__<layer>__<entity>[__<source>], with the layer one of seven
// tokens. The layer table is the one place that gives each token its order in the flow of data
// (staging, intermediate, mart) and the folder a model of that layer lives in; the name, layer
// and folder checks all read it.
//
//   if (auto parts = parse_name("finance__int_clean__orders")) { layer_order(parts->layer); }
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vesk::rules::_helpers::evaluation {

// One layer token: its order (a model may only reference layers of the same or a lower order)
// and the directory components its models live under.
struct LayerRow {
    std::string_view token;
    int order = 0;
    std::array<std::string_view, 2> folder_parts{};
    std::size_t folder_count = 0;

    [[nodiscard]] constexpr std::span<const std::string_view> folders() const {
        return {folder_parts.data(), folder_count};
    }
};

inline constexpr std::array<LayerRow, 7> layer_table{{
    {"stg", 0, {"staging", ""}, 1},
    {"stg_v", 0, {"staging", ""}, 1},
    {"int_clean", 1, {"intermediate", "clean"}, 2},
    {"int_enriched", 2, {"intermediate", "enriched"}, 2},
    {"int_v", 2, {"intermediate", ""}, 1},
    {"mart", 3, {"mart", ""}, 1},
    {"mart_v", 3, {"mart", ""}, 1},
}};

// The row of a layer token (exact bytes), or null.
[[nodiscard]] constexpr const LayerRow* layer_row(std::string_view layer) {
    for (const LayerRow& row : layer_table) {
        if (row.token == layer) {
            return &row;
        }
    }
    return nullptr;
}

// The order of a layer token; anything that is not a token counts as the last layer.
[[nodiscard]] constexpr int layer_order(std::string_view layer) {
    const LayerRow* row = layer_row(layer);
    return row == nullptr ? 3 : row->order;
}

// A name that follows the grammar. The entity is checked but not kept.
struct NameParts {
    std::string domain;
    std::string layer;
    std::optional<std::string> source;
    // The layer is a view layer (stg_v, int_v, mart_v).
    bool view = false;

    bool operator==(const NameParts&) const = default;
};

// The parts of a conforming name, or nothing.
[[nodiscard]] std::optional<NameParts> parse_name(std::string_view name);

// The raw second piece of a name: after the first "__" up to the next "__" or the end; nothing
// when the name holds no "__". Names that fail the grammar are still described by it.
[[nodiscard]] std::optional<std::string_view> second_name_piece(std::string_view name);

}  // namespace vesk::rules::_helpers::evaluation
