// The two-player battle's sound effects, asked of the silent sound service of a headless world.

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "game/battle/arrow.h"
#include "game/versus/archer_multiplayer.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

class VersusSounds : public VersusTest {
protected:
    Audio& audio() { return w.service<Audio>(); }
    int played(const char* sound) { return audio().played(sound); }
};

TEST_F(VersusSounds, DeployBombDeathAndAFallingPieceEachSoundOnce) {
    Side p1 = side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD", .pieces = {100, 100}});
    frames(1);
    p1.cm->deployAt({-10, 0, 0});
    p2.cm->deployAt({10, 0, 0});
    EXPECT_EQ(played("deploy"), 2) << "both sides' deployments";
    p1.cm->deployAt({10, 0, 0});
    EXPECT_EQ(played("deploy"), 2) << "a refused press deploys nothing and sounds nothing";

    p1.cm->bombProgress = 1;
    p1.cm->bombAt({10, 0, 0});
    EXPECT_EQ(played("bomb"), 1);
    EXPECT_EQ(played("death"), 0);
    frames(1);
    EXPECT_EQ(played("death"), 1) << "the blue unit the bomb killed";

    p2.object->child("2")->get_component<Castle>()->lives = 0;
    frames(2);
    EXPECT_EQ(played("castle_fall"), 1);
    EXPECT_EQ(played("victory") + played("defeat"), 0) << "one piece of two: the battle goes on";
}

TEST_F(VersusSounds, MeleeUnitsClashOncePerSwingAndACrowdIsCapped) {
    Side p1 = side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    // One pair at blows' length: each unit clashes as the fight starts and then each second (its
    // attack clip) while it fights: three each in three seconds.
    spawn_unit(*p1.cm, {0, 0, 0}, unit);
    spawn_unit(*p2.cm, {2, 0, 0}, unit);
    frames(static_cast<int>(3.0f / kFrame));
    EXPECT_EQ(played("sword_hit"), 6);
    EXPECT_EQ(audio().effects_dropped(), 0);

    // Ten more pairs, in lanes far apart, all coming to blows in the same frame: three clashes
    // sound, the rest are dropped.
    for (int i = 1; i <= 10; ++i) {
        const float z = 40.0f * static_cast<float>(i);
        spawn_unit(*p1.cm, {0, 0, z}, unit);
        spawn_unit(*p2.cm, {2, 0, z}, unit);
    }
    const int before = played("sword_hit");
    frames(3);  // idle, decide, strike
    EXPECT_LE(played("sword_hit") - before, 3);
    EXPECT_GE(audio().effects_dropped(), 17);
}

TEST_F(VersusSounds, AnArcherIsHeardByItsShotsAndTheFirstEnemyItsArrowMeets) {
    Side p1 = side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    SceneObject* arrow = w.create_template("Arrow");
    arrow->add_component<Arrow>();
    arrow->add_component<PhysicsBody>();
    arrow->add_component<CollisionSphere>()->trigger = true;
    CharacterMultiplayer* c = archer_template(arrow);
    c->minAttackDistance = 30;
    CharacterMultiplayer* archer = spawn_unit(*p1.cm, {0, 0, 0}, Template{c->object().ref()});
    spawn_unit(*p2.cm, {15, 0, 0}, unit);  // in its reach, beyond a sword's
    frames(static_cast<int>(2.5f / kFrame));
    ASSERT_TRUE(archer->object().get_component<ArcherMultiplayer>()->newArrow.exists());
    EXPECT_EQ(played("arrow_shot"), 2) << "a shot at the end of each attack loop";
    EXPECT_EQ(played("sword_hit"), 0) << "an archer does not clash";

    // An arrow flying through two enemy units sounds a hit on the first only; it sticks in neither.
    SceneObject* flying = w.spawn(arrow->ref(), {5, 1, 40}, Quat::identity());
    auto* f = flying->get_component<Arrow>();
    f->hitSoundTag = "Player 2 unit";
    SceneObject* first = w.create("Blue one");
    first->set_tag("Player 2 unit");
    SceneObject* second = w.create("Blue two");
    second->set_tag("Player 2 unit");
    const int hits = played("arrow_hit");
    f->on_trigger_enter(*first);
    f->on_trigger_enter(*second);
    EXPECT_EQ(played("arrow_hit") - hits, 1);
    EXPECT_EQ(flying->parent(), nullptr);
}

TEST_F(VersusSounds, AFillingPurseRingsOnceAndOnlyForTheSideInPlay) {
    // Without a camera in use the first army command is the side in play.
    Side p1 = side({.x = -30, .gold = 60, .maxGold = 100, .addGold = 20, .addGoldTime = 1});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD", .gold = 60, .maxGold = 100, .addGold = 20,
                    .addGoldTime = 1});
    frames(static_cast<int>(5.0f / kFrame));
    EXPECT_FLOAT_EQ(p1.cm->gold, 100);
    EXPECT_FLOAT_EQ(p2.cm->gold, 100);
    EXPECT_EQ(played("gold"), 1) << "full after two refills; more refills change nothing";
    p1.cm->deployAt({-10, 0, 0});
    frames(static_cast<int>(4.0f / kFrame));
    EXPECT_EQ(played("gold"), 2) << "spent and filled up again";
}

}  // namespace
}  // namespace cs::test
