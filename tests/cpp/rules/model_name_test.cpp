#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "rules/_helpers/evaluation/model_name.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

struct ParseCase {
    std::string_view name;
    std::optional<NameParts> expected;
};

NameParts parts(std::string domain, std::string layer, std::optional<std::string> source,
                bool view) {
    return NameParts{std::move(domain), std::move(layer), std::move(source), view};
}

TEST(ParseName, EveryLayerTokenInThreeAndFourPieces) {
    for (const LayerRow& row : layer_table) {
        const std::string layer(row.token);
        const bool view = layer.ends_with("_v");
        SCOPED_TRACE(layer);
        EXPECT_EQ(parse_name("fin__" + layer + "__orders"),
                  parts("fin", layer, std::nullopt, view));
        EXPECT_EQ(parse_name("fin_2__" + layer + "__orders_x__crm9"),
                  parts("fin_2", layer, "crm9", view));
    }
}

TEST(ParseName, NamesOutsideTheGrammar) {
    const std::string_view failing[] = {
        "Fin__stg__orders",           // capital in the domain
        "fin__stg__Orders",           // capital in the entity
        "fin__stg__orders__Crm",      // capital in the source
        "fin__STG__orders",           // layer tokens are exact bytes
        "9fin__stg__orders",          // a digit first
        "_fin__stg__orders",          // "_" first
        "fin__stg__orders-x",         // a character outside the alphabet
        "fin__stg___orders",          // the third "_" starts the entity
        "a___b",                      // two pieces, the second starting with "_"
        "fin__stg",                   // two pieces
        "fin__stg__orders__crm__x",   // five pieces
        "fin__intermediate__orders",  // not a layer token
        "fin__stg__orders__",         // an empty source after a trailing "__"
        "fin__stg__",                 // an empty entity
        "fin__stg__ordérs",           // non-ASCII
        "",                           // one empty piece
        "orders_clean",               // one piece
    };
    for (std::string_view name : failing) {
        EXPECT_EQ(parse_name(name), std::nullopt) << name;
    }
}

TEST(LayerOrder, TokensAndEverythingElse) {
    struct Case {
        std::string_view layer;
        int order;
    };
    const Case cases[] = {
        {"stg", 0},   {"stg_v", 0},   {"int_clean", 1},    {"int_enriched", 2},
        {"int_v", 2}, {"mart", 3},    {"mart_v", 3},       {"", 3},
        {"STG", 3},   {"staging", 3}, {"intermediate", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layer_order(c.layer), c.order) << c.layer;
    }
}

TEST(SecondNamePiece, RawTextBetweenTheFirstTwoSeparators) {
    EXPECT_EQ(second_name_piece("fin__int_clean__Orders"), "int_clean");
    EXPECT_EQ(second_name_piece("fin__intermediate"), "intermediate");
    EXPECT_EQ(second_name_piece("a___b"), "_b");
    EXPECT_EQ(second_name_piece("fin__"), "");
    EXPECT_EQ(second_name_piece("orders_clean"), std::nullopt);
}

}  // namespace
}  // namespace vesk::rules::_helpers::evaluation
