// Stars of won levels: the share of the castle left decides them, the best of each level is
// kept across runs, and the victory panel, the level selection and the main menu show them.

#include <gtest/gtest.h>

#include "game/battle/castle.h"
#include "game/battle/manager.h"
#include "game/levels/level_selection.h"
#include "game/levels/level_stars.h"
#include "support/game_world.h"

namespace cs::test {
namespace {

TEST(LevelStars, TheShareOfTheCastleLeftGivesOneToThreeStars) {
    struct Case {
        float left, start;
        int stars;
    };
    const Case cases[] = {
        {1000, 1000, 3}, {900, 1000, 3}, {899.9f, 1000, 2}, {500, 1000, 2},
        {499.9f, 1000, 1}, {1, 1000, 1}, {0, 1000, 1},
        {10, 0, 1},  // no castle at the start: a win is still one star
    };
    for (const Case& c : cases) EXPECT_EQ(stars_for_strength(c.left, c.start), c.stars) << c.left << " of " << c.start;
}

class StarsInPlay : public GameWorldTest {
protected:
    // Wins the battle of `level` with `share` of the player's castle standing; the panel's stars.
    std::string win(int level, float share) {
        battle(level, 1);
        for (const ObjectRef& piece : world().find_all_with_tag("Player Castle")) {
            auto* c = piece->get_component<Castle>();
            c->lives *= share;
        }
        for (const ObjectRef& piece : world().find_all_with_tag("Enemy Castle")) piece->get_component<Castle>()->lives = 0;
        frames(60);
        EXPECT_TRUE(shown("Victory panel"));
        auto* image = on<UiImage>("Stars");
        return image ? image->sprite : "";
    }
    SceneObject* level_button_stars(int level) {
        LevelSelection* s = world().find_first<LevelSelection>();
        return s->levels[static_cast<size_t>(level)]->object().child("Stars");
    }
};

TEST_F(StarsInPlay, TheBestOfEachLevelIsKeptAndShownAfterARestart) {
    EXPECT_EQ(win(1, 0.6f), "stars_2");
    EXPECT_EQ(best_stars(1), 2);
    EXPECT_EQ(win(1, 0.95f), "stars_3");
    EXPECT_EQ(win(1, 0.2f), "stars_1") << "the panel shows this win's stars";
    EXPECT_EQ(best_stars(1), 3) << "a poorer win keeps the best";
    EXPECT_EQ(win(0, 1.0f), "stars_3");

    // A new run on the same saved data.
    make_world();
    Preferences::Instance().LevelUnlock(5);
    ASSERT_TRUE(world().load_scene_now("LevelSelection"));
    frames(1);
    for (int level : {0, 1}) {
        SceneObject* stars = level_button_stars(level);
        ASSERT_TRUE(stars);
        EXPECT_TRUE(stars->active_self()) << level;
        EXPECT_EQ(stars->get_component<UiImage>()->sprite, "stars_3");
    }
    EXPECT_FALSE(level_button_stars(2)->active_self()) << "a level never won shows none";

    ASSERT_TRUE(world().load_scene_now("MainMenu"));
    frames(1);
    EXPECT_EQ(text_of("Stars total"), "Stars: 6");
}

}  // namespace
}  // namespace cs::test
