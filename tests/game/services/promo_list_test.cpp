/*
 * Checks how promo list numbers and texts are read from XML, including which input yields no value
 * at all.
 */
#include "game/services/promo_list.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

// Blanks around the number, a sign and leading zeros are accepted, but the whole text must be the
// number. Out of range means no value rather than a clamped one: 32767 passes, 32768 does not.
TEST(PromoList, NumbersAreDecimal16BitIntegers) {
    struct Case {
        const char* text;
        std::optional<int16_t> value;
    } cases[] = {
        {"1", 1},         {" 2 ", 2},      {"+3", 3},        {"-4", -4},         {"007", 7},
        {"32767", 32767}, {"-32768", -32768}, {"32768", {}}, {"-32769", {}},    {"99999999999999999999", {}},
        {"", {}},         {"  ", {}},      {"-", {}},        {"1.5", {}},        {"0x10", {}},
        {"1e3", {}},      {"one", {}},     {"1 2", {}},      {"--1", {}},        {"\xd9\xa1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_int16(c.text), c.value) << '"' << c.text << '"';
}

TEST(PromoList, GameTextsLoseTheBlanksAroundThem) {
    XmlDocument doc;
    std::string error;
    ASSERT_TRUE(doc.parse("<games><game id=' 3'><thumbURL>\n  http://a/b.png \n</thumbURL></game></games>", error));
    auto games = doc.select(kPromoGamePath, error);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(promo_number(games[0]), 3);
    EXPECT_EQ(promo_text(games[0], "thumbURL"), "http://a/b.png");
    // A missing element gives no value, which callers can tell apart from an empty text.
    EXPECT_EQ(promo_text(games[0], "Link"), std::nullopt);
}

}  // namespace
}  // namespace cs
