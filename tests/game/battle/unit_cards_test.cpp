// The single-player unit buttons as cards: each shows its unit's price, damage and lives from
// the templates of the content; the ones the purse cannot pay are dimmed with the price in red.
// And the notice that names a kind of enemy the first time it comes in a run.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/battle/character_manager.h"
#include "game/battle/enemy_notice.h"
#include "engine/ui/interface_items.h"
#include "engine/ui/layout.h"
#include "support/game_world.h"

namespace cs::test {
namespace {

class UnitCards : public GameWorldTest {
protected:
    SceneObject* button(int i) { return world().find("Canvas/Character panel/Character buttons/" + std::to_string(i)).get(); }
    std::string card(int i) {
        SceneObject* b = button(i);
        SceneObject* c = b ? b->child("Card") : nullptr;
        return c ? c->get_component<UiLabel>()->text : "<no card>";
    }
    Color price_colour(int i) { return button(i)->child("Price")->get_component<UiLabel>()->color; }
    Color tint(int i) { return button(i)->get_component<UiImage>()->color; }
};

TEST_F(UnitCards, EachButtonShowsItsUnitsPriceDamageAndLives) {
    battle(0, 1);
    // The knight, the archer and the wizard of the content.
    EXPECT_EQ(card(0), "Price: 50\n Damage: 16\n Lives: 120");
    EXPECT_EQ(card(1), "Price: 70\n Damage: 8\n Lives: 60");
    EXPECT_EQ(card(2), "Price: 120\n Damage: 5\n Lives: 70");
    EXPECT_EQ(text_of("Price"), "50 $") << "the price label keeps its own form";
}

TEST_F(UnitCards, UnitsThePurseCannotPayAreDimmedWithTheirPriceInRed) {
    battle(0, 1);
    CharacterManager* m = CharacterManager::Instance.get();
    ASSERT_TRUE(m);
    const Color usual = price_colour(0);
    struct Case {
        int gold;
        bool payable[3];
    };
    const Case cases[] = {{0, {false, false, false}}, {50, {true, false, false}}, {119, {true, true, false}},
                          {120, {true, true, true}}, {40, {false, false, false}}};
    for (const Case& c : cases) {
        m->gold = c.gold;
        frames(1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(c.gold) + " gold, unit " + std::to_string(i));
            EXPECT_EQ(tint(i), c.payable[i] ? Color::white() : Color(0.7f, 0.7f, 0.7f, 1));
            const Color p = price_colour(i);
            if (c.payable[i]) {
                EXPECT_EQ(p, usual);
            } else {
                EXPECT_GT(p.r, 0.9f);
                EXPECT_LT(p.g, 0.3f);
            }
        }
    }
}

class EnemyNotices : public GameWorldTest {
protected:
    void enemy(const std::string& kind, float z) {
        ObjectRef t = world().scene_source()->find_template(world(), kind);
        ASSERT_TRUE(t) << kind;
        world().spawn(t, {0, 0, z}, {});
        frames(1);
    }
};

TEST_F(EnemyNotices, AKindIsNamedTheFirstTimeItComesInARun) {
    battle(1, 1);
    EXPECT_FALSE(shown("enemy notice"));
    enemy("Orc", 40);
    EXPECT_TRUE(shown("enemy notice"));
    EXPECT_EQ(text_of("enemy notice"), "New enemy: Orc - a sturdy fighter");
    EXPECT_FALSE(shown("wave counter")) << "the notice stands in for the wave counter";
    frames(90);  // 4.5 s
    EXPECT_FALSE(shown("enemy notice"));
    EXPECT_TRUE(shown("wave counter"));

    enemy("Orc", 42);
    EXPECT_FALSE(shown("enemy notice")) << "a kind already met is not named again";

    // The next battle of the same run: still met; a new kind is named.
    battle(2, 1);
    enemy("Orc", 40);
    EXPECT_FALSE(shown("enemy notice"));
    enemy("OrcArcher", 44);
    EXPECT_EQ(text_of("enemy notice"), "New enemy: Orc archer - shoots from afar");
    EXPECT_TRUE(shown("enemy notice"));
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// The battle's pointer cursor (a crosshair in selection mode, the game's arrow otherwise) is drawn
// over the field only: over a button the system arrow shows instead.
TEST_F(UnitCards, TheCursorImageKeepsOffTheButtons) {
    battle(0, 1);
    auto cursor_drawn = [&](Vec2 at) {
        world().service<Input>().move_pointer(at);
        frames(1);
        ScreenItems items;
        describe_interface(world(), 1, items);
        const std::string image = world().service<Input>().cursor().image;
        const bool drawn = std::any_of(items.items.begin(), items.items.end(),
                                       [&](const ScreenItem& i) { return !image.empty() && i.sprite == image; });
        EXPECT_EQ(drawn, cursor_image_shown(world()));
        return drawn;
    };
    SceneObject* pause = named("Pause button");
    ASSERT_TRUE(pause);
    EXPECT_FALSE(cursor_drawn(pause->get_component<UiLayout>()->center()));
    EXPECT_FALSE(cursor_drawn(button(1)->get_component<UiLayout>()->center()));
    EXPECT_TRUE(cursor_drawn({640, 330}));
}

}  // namespace
}  // namespace cs::test
