// The camera control: one-finger turning with its clamp and its slower speed under the touch
// controls, the two-player start correction, and the pinch along the camera's forward axis.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/controls/cam_controller.h"
#include "game/game_types.h"

namespace cs {
namespace {

constexpr float kFrame = 0.1f;

// A world with one camera, started up and ready for touches. The control's fields are set before
// the first step because start-up already uses them: the half turn for two players is worked out
// there.
struct Rig {
    World w;
    SceneObject* cam;
    CamController* cc;
    explicit Rig(Vec3 at = {}, Vec3 euler = {}, bool multiplayer = false) {
        register_game_types();
        cam = w.create("Main Camera");
        cam->set_position(at);
        cam->set_euler(euler);
        cc = cam->add_component<CamController>();
        cc->multiplayer = multiplayer;
        cc->zoomSpeed = 1;
        cc->mouseSensitivity = 2;
        cc->clampAngle = 30;
        w.step(kFrame);  // start-up, no touches
    }
    // Each call is one frame of input, so a test's totals are the number of calls times what one
    // frame does.
    void touches(std::vector<Touch> t) {
        w.service<Input>().set_touches(std::move(t));
        w.step(kFrame);
    }
    // With sensitivity 2 and a 0.1 s frame, a pixel of drag is worth 0.2 degrees. The finger's
    // position stays the same throughout, so the turn has to come from the delta.
    void drag(Vec2 delta) { touches({{0, {400, 400}, delta, TouchPhase::moved}}); }
};

TEST(CamController, ALongDragStopsThePitchExactlyAtTheClampAndTheYawNeverWraps) {
    Rig up, down;
    for (int i = 0; i < 100; ++i) {
        // Each frame asks for 2 * 40 * 0.1 = 8 degrees of pitch, so the fourth reaches 32 and is
        // held at 30; the other 96 push against the clamp.
        up.drag({50, 40});  // dragging up lowers the pitch
        down.drag({50, -40});
    }
    // Exact comparison works here because a clamped pitch is the bound itself, not a sum of steps.
    EXPECT_EQ(up.cc->rotationX, -30);
    EXPECT_EQ(down.cc->rotationX, 30);
    EXPECT_NEAR(up.cc->rotationY, 100 * 2 * 50 * kFrame, 1e-2);  // 1000 degrees, unwrapped
    EXPECT_LT(angle_between(up.cam->rotation(), Quat::euler(-30, up.cc->rotationY, 0)), 1e-2f);
}

TEST(CamController, TouchControlsInTheSceneCutTheTurnToAFifth) {
    struct Case {
        const char* controls;  // nullptr: none
        float factor;
    };
    const Case cases[] = {{nullptr, 1}, {"Mobile", 0.2f}, {"Mobile multiplayer", 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controls ? c.controls : "none");
        Rig r;
        // The controls appear after the camera's start-up step and must still slow the very next
        // drag.
        if (c.controls) r.w.create(c.controls);
        r.drag({10, -5});
        EXPECT_NEAR(r.cc->rotationY, 2 * 10 * kFrame * c.factor, 1e-5);
        EXPECT_NEAR(r.cc->rotationX, 2 * 5 * kFrame * c.factor, 1e-5);
    }
}

TEST(CamController, TheTwoPlayerCameraAtNegativeXStartsHalfATurnAround) {
    struct Case {
        bool multiplayer;
        float x;
        float yaw;
    };
    // Only a negative x in a two-player game adds the half turn: 20 + 180 = 200. An x of exactly 0
    // keeps its 20.
    const Case cases[] = {{true, -10, 200}, {true, 0, 20}, {false, -10, 20}};
    for (const auto& c : cases) {
        Rig r({c.x, 5, 0}, {10, 20, 0}, c.multiplayer);
        EXPECT_NEAR(r.cc->rotationY, c.yaw, 1e-3) << c.multiplayer << " " << c.x;
        EXPECT_NEAR(r.cc->rotationX, 10, 1e-3);
        // The corrected yaw is only stored at start-up; the camera itself keeps the scene's
        // rotation.
        EXPECT_LT(angle_between(r.cam->rotation(), Quat::euler(10, 20, 0)), 1e-3f) << "not written at start-up";
    }
}

TEST(CamController, ACameraTurningInItsRigKeepsTheRigsTurn) {
    register_game_types();
    World w;
    SceneObject* rig = w.create("Camera rig");
    rig->set_position({-10, 14, 0});
    rig->set_euler({0, 270, 0});  // a side at negative x, turned to face the field
    SceneObject* cam = w.create("Main Camera", rig);
    cam->set_local_position({-60, 8, 0});
    cam->set_local_rotation(Quat::euler(20, 90, 0));
    auto* cc = cam->add_component<CamController>();
    // The camera's world x is negative and the game is two-player, so turnInParent alone keeps the
    // half turn away.
    cc->multiplayer = true;
    cc->turnInParent = true;
    cc->mouseSensitivity = 2;
    cc->clampAngle = 60;
    w.step(kFrame);
    EXPECT_NEAR(cc->rotationY, 90, 1e-3) << "the rig carries the side's turn: no correction";
    w.service<Input>().set_touches({{0, {400, 400}, {10, 0}, TouchPhase::moved}});
    w.step(kFrame);
    EXPECT_LT(angle_between(cam->local_rotation(), Quat::euler(20, 92, 0)), 1e-2f) << "two degrees, in the rig";
    // The world rotation is the rig's turn followed by the local one; writing the angles as a
    // world rotation would lose the rig's 270 degrees.
    EXPECT_LT(angle_between(cam->rotation(), rig->rotation() * Quat::euler(20, 92, 0)), 1e-2f);
}

TEST(CamController, SpreadingTwoFingersMovesTheCameraForwardAndOtherCountsDoNothing) {
    Rig r({1, 2, 3}, {20, 45, 0});
    // Taken before the pinch, as the expected direction of travel.
    Vec3 forward = r.cam->forward();
    Quat turn = r.cam->rotation();
    // From 100 to 200 pixels apart in one frame: 0.5 forward.
    r.touches({{0, {300, 400}, {-50, 0}, TouchPhase::moved}, {1, {500, 400}, {50, 0}, TouchPhase::moved}});
    Vec3 moved = r.cam->position() - Vec3{1, 2, 3};
    EXPECT_NEAR(distance(moved, forward * 0.5f), 0, 1e-5);
    // Pinching back together returns it; stationary fingers and three fingers change nothing.
    r.touches({{0, {350, 400}, {50, 0}, TouchPhase::moved}, {1, {450, 400}, {-50, 0}, TouchPhase::moved}});
    EXPECT_NEAR(distance(r.cam->position(), {1, 2, 3}), 0, 1e-5);
    Vec3 here = r.cam->position();
    r.touches({{0, {350, 400}, {}, TouchPhase::stationary}, {1, {450, 400}, {}, TouchPhase::stationary}});
    // The first two fingers alone would count as a slight pinch, about 0.2 pixels of spread, so
    // this also catches a control that ignores the third.
    r.touches({{0, {300, 400}, {9, 9}, TouchPhase::moved}, {1, {500, 400}, {9, 0}, TouchPhase::moved},
               {2, {600, 100}, {0, 9}, TouchPhase::moved}});
    EXPECT_EQ(r.cam->position(), here);
    EXPECT_EQ(r.cam->rotation(), turn);
}

TEST(CamController, WhilePausedADragDoesNotTurnButAPinchStillMoves) {
    Rig r;
    // At scale 0 the frame time is 0, which makes the drag's turn 0 too. The pinch takes no frame
    // time into account, so it still moves the full 0.5, here along z because the camera is
    // unrotated.
    r.w.set_time_scale(0);
    r.drag({100, 100});
    EXPECT_EQ(r.cc->rotationY, 0);
    EXPECT_EQ(r.cc->rotationX, 0);
    r.touches({{0, {300, 400}, {-50, 0}, TouchPhase::moved}, {1, {500, 400}, {50, 0}, TouchPhase::moved}});
    EXPECT_NEAR(r.cam->position().z, 0.5f, 1e-5);
}

}  // namespace
}  // namespace cs
