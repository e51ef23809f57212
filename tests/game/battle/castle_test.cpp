/*
 * Checks how a castle piece falls when its lives run out: it is destroyed within one frame, a ruin
 * takes its place if it has a template for one, and other behaviours can still read it late in
 * that frame.
 */
#include "support/battle_fixture.h"

namespace cs::test {
namespace {

using CastleTest = BattleTest;

TEST_F(CastleTest, FallsAtZeroAndLeavesARuinTurnedByNameRule) {
    struct Case {
        const char* name;
        Vec3 euler;       // the piece's own rotation
        float ruin_yaw;   // expected yaw of the ruin; its pitch and roll are always 0
    };
    // The gate and the piece named "1" drop their yaw of 90, while the tower keeps it and loses
    // only pitch and roll.
    const Case cases[] = {
        {"Castle gate", {20, 90, 0}, 0},
        {"1", {0, 90, 0}, 0},
        {"Tower", {20, 90, 5}, 90},
        {"Wall", {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        fresh();
        Template ruin = marker_template("Ruin");
        Castle* p = piece(c.name, "Enemy Castle", {3, 0, 7}, 0.0f);
        p->object().set_euler(c.euler);
        p->fracture = ruin;
        // The piece is gone after the step, so its end is checked through a reference.
        ObjectRef ref = p->object_ref();
        frames(1);
        EXPECT_FALSE(ref.exists()) << c.name;
        // Exactly one, so fresh() must have cleared the previous case's ruin.
        ASSERT_EQ(count_named("Ruin"), 1u) << c.name;
        for (SceneObject* o : world().objects()) {
            if (o->name() != "Ruin") continue;
            Quat want = Quat::euler(0, c.ruin_yaw, 0);
            EXPECT_LT(angle_between(o->rotation(), want), 0.01f) << c.name;
            EXPECT_NEAR(distance(o->position(), {3, 0, 7}), 0, 1e-5);
        }
    }
}

TEST_F(CastleTest, StandsAboveZeroAndReadsZeroForTheRestOfItsLastFrame) {
    Castle* standing = piece("Tower", "Player Castle", {}, 0.001f);
    Castle* falling = piece("Wall", "Player Castle", {5, 0, 0}, -7.0f);
    struct Reader : Behaviour {
        Ref<Castle> watched;
        // Starts at -1 so that a reader that never reached the piece cannot pass for one that read
        // 0.
        float seen = -1;
        void late_update() override {
            if (Castle* c = watched.get()) seen = c->lives;
        }
    };
    auto* r = world().create("reader")->add_component<Reader>();
    r->watched = Ref<Castle>(falling->object_ref(), falling);
    ObjectRef f = falling->object_ref();
    frames(1);
    EXPECT_TRUE(standing->object_ref().exists());
    EXPECT_FALSE(f.exists()) << "no ruin template: destroyed without one";
    // The piece began at -7, so its lives are raised to 0 before late_update runs.
    EXPECT_FLOAT_EQ(r->seen, 0.0f);
    EXPECT_EQ(count_named("Ruin"), 0u);
}

}  // namespace
}  // namespace cs::test
