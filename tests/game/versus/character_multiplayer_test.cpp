// The two-player unit's state machine: act on the state, then decide the next one.

#include <cmath>
#include <string>

#include "engine/physics/physics.h"
#include "game/versus/archer_multiplayer.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

// Runs single units against castle pieces and enemies placed by hand, and checks the state number
// in destination together with its effects. The states seen here are 0 idle, 1 chasing an enemy, 2
// marching to the castle, 3 following a move order and 4 battering. Because a frame acts first and
// decides afterwards, a decision shows its effect one frame later, and the frame counts in these
// tests depend on that.
class Unit : public VersusTest {
protected:
    void SetUp() override {
        VersusTest::SetUp();
        p1 = side({.x = -30});  // Player 1's castle stands far off, so the battle goes on
        p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
        frames(1);
        ASSERT_FALSE(GameManagerMultiplayer::battleEnded);
    }
    // A castle piece of Player 2 at an exact place.
    Castle* piece(const std::string& name, Vec3 at, float lives = 100) {
        SceneObject* o = w.create(name);
        // The tag is set by hand because the sides have already claimed their castles during
        // set-up. It is what makes the piece a goal for Player 1's units, and the object's name
        // serves as its number.
        o->set_tag("Player 2 castle");
        o->set_position(at);
        auto* c = o->add_component<Castle>();
        c->lives = lives;
        c->size = 1;
        return c;
    }
    NavAgent* agent(CharacterMultiplayer* u) { return u->object().get_component<NavAgent>(); }
    Side p1, p2;
};

TEST_F(Unit, ASpawnedUnitIdlesItsFirstFrameAndMarchesFromItsSecond) {
    piece("1", {20, 0, 0});
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    // The unit must still be idle before its first frame, or the frame counts below would prove
    // nothing.
    ASSERT_EQ(u->destination, 0);
    frames(1);
    EXPECT_EQ(u->destination, 2) << "decided at the end of the first frame";
    EXPECT_FALSE(agent(u)->has_destination()) << "but nothing done in it";
    frames(1);
    EXPECT_TRUE(agent(u)->has_destination());
    EXPECT_EQ(agent(u)->destination(), (Vec3{20, 0, 0}));
    EXPECT_EQ(u->castleAttackPosition, (Vec3{20, 0, 0}));
}

TEST_F(Unit, ABatteringUnitWhoseCastleFallsTurnsToTheNextPieceByItsNumber) {
    Castle* near = piece("1", {2, 0, 0}, 30);
    piece("2", {15, 0, 0});
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    frames(2);
    ASSERT_EQ(u->destination, 4) << "in range of piece 1: battering";
    EXPECT_TRUE(agent(u)->is_stopped());
    EXPECT_TRUE(u->object().get_component<Animator>()->get_flag("Attacking"));
    float lives = near->lives;
    frames(1);
    EXPECT_NEAR(near->lives, lives - 10 * kFrame, 1e-4);
    near->lives = 0;
    frames(1);  // the piece destroys itself at the end of this frame
    frames(1);  // the unit finds it gone, chooses piece 2 and marches
    EXPECT_EQ(u->castle->name(), "2");
    EXPECT_EQ(u->castleAttackPosition, (Vec3{15, 0, 0}));
    EXPECT_EQ(u->destination, 2);
    // Brought to piece 2, it batters piece 2.
    u->object().set_position({13, 0, 0});
    frames(1);
    ASSERT_EQ(u->destination, 4) << "in range of piece 2";
    Castle* next = u->castle->get_component<Castle>();
    lives = next->lives;
    frames(1);
    EXPECT_NEAR(next->lives, lives - 10 * kFrame, 1e-4);
}

TEST_F(Unit, TheLastPieceOfTheSameNumberIsTheCastleWhileTheNearestGivesThePosition) {
    // Position and castle are separate choices: the piece at 5 is nearer to the unit, the one at
    // 25 was created later. With a shared number a unit can therefore walk to one piece while its
    // castle is the other.
    piece("1", {5, 0, 0});
    piece("1", {25, 0, 0});
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    frames(1);
    EXPECT_EQ(u->castleAttackPosition, (Vec3{5, 0, 0}));
    EXPECT_EQ(u->castle->position(), (Vec3{25, 0, 0}));
}

TEST_F(Unit, AnEnemyInReachIsChasedAndDrainedWithinTheStoppingDistance) {
    // The castle is put far away so that the enemy 2 units off is what decides the state.
    piece("1", {40, 0, 0});
    CharacterMultiplayer* red = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    CharacterMultiplayer* blue = spawn_unit(*p2.cm, {2, 0, 0}, unit);  // at exactly the stopping distance
    frames(2);
    EXPECT_EQ(red->destination, 1);
    EXPECT_EQ(red->currentTarget.get(), &blue->object());
    frames(1);
    EXPECT_LT(blue->lives, 100);
    EXPECT_LT(red->lives, 100) << "and it fights back";
}

TEST_F(Unit, AMoveOrderInSelectionModeEndsOnlyNearThePointAndAtRest) {
    piece("1", {40, 0, 0});
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    frames(2);
    // The flag is set directly, so nothing but the mode itself changes between the steps.
    CharacterManagerMultiplayer::selectionMode = true;
    u->goToClickedPosition({10, 0, 0});
    EXPECT_EQ(u->destination, 3);
    frames(3);
    EXPECT_TRUE(u->goingToClickedPos) << "at rest but far from the point: the order holds in selection mode";
    CharacterManagerMultiplayer::selectionMode = false;
    // This frame acts on state 3 and clears the order, but the unit leaves that state one frame
    // later.
    frames(1);
    EXPECT_FALSE(u->goingToClickedPos) << "out of selection mode, standing anywhere ends it";
    EXPECT_EQ(u->destination, 3) << "the state moves on in the following frame";
    frames(1);
    EXPECT_EQ(u->destination, 2);

    CharacterManagerMultiplayer::selectionMode = true;
    // Half a unit away is inside the limit of 3, so the order ends even though selection mode is
    // on.
    u->goToClickedPosition({0.5f, 0, 0});  // within stopping distance 2 + 1
    frames(1);
    EXPECT_FALSE(u->goingToClickedPos);
}

// The bar always faces the camera along the line from the camera through the unit: checked
// against that rule worked out from the bar's own pose, while the unit walks, turns and stands,
// and when the camera moves with the unit still.
TEST_F(Unit, TheHealthBarFacesTheCameraThroughTheUnitWhateverMoves) {
    SceneObject* cam = w.create("Main Camera");
    cam->add_component<CameraView>();
    cam->set_position({-20, 30, -25});
    piece("1", {25, 0, 0});
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, unit);
    SceneObject* bar = u->object().child("Health");
    ASSERT_NE(bar, nullptr);
    auto expect_facing = [&](const std::string& when) {
        const Vec3 d = u->object().position() * 2.0f - cam->position() - bar->position();
        const Quat want = Quat::look_rotation(d, Vec3::up());
        const Quat got = bar->rotation();
        // q and -q are one turn
        const float dot = want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w;
        EXPECT_GT(std::abs(dot), 1 - 1e-5f) << when;
    };
    for (int i = 0; i < 40; ++i) {
        frames(1);
        expect_facing("walking, frame " + std::to_string(i));
    }
    u->object().set_rotation(Quat::euler(0, 70, 0));
    frames(1);
    expect_facing("turned");
    agent(u)->speed = 0;  // it stands from here on
    frames(1);
    const Vec3 stood = u->object().position();
    for (Vec3 at : {Vec3{10, 40, 5}, Vec3{-30, 12, 30}, Vec3{0, 80, 0.5f}}) {
        cam->set_position(at);
        frames(1);
        expect_facing("camera moved");
    }
    EXPECT_EQ(u->object().position(), stood);
}

TEST_F(Unit, AnArcherWithoutATargetAimsItsArrowsAtItsCastle) {
    piece("1", {12, 0, 0});
    SceneObject* arrow = w.create_template("Arrow");
    arrow->add_component<PhysicsBody>();
    CharacterMultiplayer* c = archer_template(arrow);
    // The piece stands at exactly 12, so the reach includes its own limit and the archer need not
    // walk.
    c->castleStoppingDistance = 12;  // it batters the castle from where it stands
    // The template is completed before the spawn, since the unit is made from it. The attack state
    // lasts one second and loops, and the two seconds run below give time for a release.
    c->object().get_component<Animator>()->states = {{"attack", 1.0f, true}};
    CharacterMultiplayer* u = spawn_unit(*p1.cm, {0, 0, 0}, Template{c->object().ref()});
    ArcherMultiplayer* shooter = u->object().get_component<ArcherMultiplayer>();
    // Battering from afar: the attack loop runs and each shot leaves at 95% of it.
    frames(int(2.0f / kFrame) + 4);
    ASSERT_TRUE(shooter->newArrow.exists()) << "a shot was released";
    EXPECT_FALSE(u->currentTarget.exists());
    // The force equals the distance to what is aimed at, so 12 tells that the castle was the aim
    // when there was no target.
    EXPECT_NEAR(shooter->shootingForce, 12, 1e-3) << "aimed at the castle, 12 away";
}

}  // namespace
}  // namespace cs::test
