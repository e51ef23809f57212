// The on-screen controls: panning within the bounds, the held flags, the button group on victory
// and defeat, and the deploy-mode switch with its marker.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "game/battle/manager.h"
#include "game/controls/mobile.h"
#include "game/game_types.h"

namespace cs {
namespace {

constexpr float kFrame = 0.1f;  // with MoveSpeed 10: one unit a frame

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        Manager::victory = Manager::gameOver = false;
        Mobile::deployMode = true;  // left over from an earlier battle: start-up clears it
        Mobile::camEnabled = false;
        cam = w.create("Main Camera");
        cam->add_component<CameraView>();
        // Turned so that its right axis is world -z: left and right pan along z, as the bounds expect.
        cam->set_rotation(Quat::euler(0, 90, 0));
        SceneObject* root = w.create("Mobile");
        buttons = w.create("Buttons", root);
        SceneObject* deploy = w.create("Deploy units button", buttons);
        marker = w.create("marker", deploy);
        marker->set_active(false);
        mobile = root->add_component<Mobile>();
        mobile->MoveSpeed = 10;
        w.step(kFrame);
    }
    World w;
    SceneObject* cam = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* marker = nullptr;
    Mobile* mobile = nullptr;
};

TEST_F(Controls, StartUpIsFreeCamera) {
    EXPECT_FALSE(Mobile::deployMode);
    EXPECT_TRUE(Mobile::camEnabled);
    EXPECT_EQ(mobile->cam, cam->ref());
    EXPECT_EQ(mobile->buttons, buttons->ref());
}

TEST_F(Controls, ArrowsPanUntilTheBoundIsPassedAndThenOnlyBack) {
    struct Case {
        const char* direction;
        Vec3 start;
        float first, second;  // the bounded coordinate after one and after two frames held
    };
    const Case cases[] = {
        {"left", {0, 0, 89.5f}, 90.5f, 90.5f},
        {"right", {0, 0, -89.5f}, -90.5f, -90.5f},
        {"up", {0, 25.5f, 0}, 26.5f, 26.5f},
        {"down", {0, -5.5f, 0}, -6.5f, -6.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        bool vertical = std::string(c.direction) == "up" || std::string(c.direction) == "down";
        cam->set_local_position(c.start);
        mobile->moveCameraButtonDown(c.direction);
        w.step(kFrame);
        Vec3 p = cam->local_position();
        EXPECT_NEAR(vertical ? p.y : p.z, c.first, 1e-4);
        w.step(kFrame);
        p = cam->local_position();
        EXPECT_NEAR(vertical ? p.y : p.z, c.second, 1e-4);
        mobile->moveCameraButtonUp(c.direction);
    }
    // Past the left bound, "right" still brings the camera back.
    cam->set_local_position({0, 0, 90.5f});
    mobile->moveCameraButtonDown("right");
    w.step(kFrame);
    EXPECT_NEAR(cam->local_position().z, 89.5f, 1e-4);
    // Both of two opposite arrows apply: they cancel.
    mobile->moveCameraButtonDown("left");
    w.step(kFrame);
    EXPECT_NEAR(cam->local_position().z, 89.5f, 1e-4);
}

TEST_F(Controls, DirectionWordsSetAndClearTheirOwnFlagOnly) {
    mobile->moveCameraButtonDown("sideways");
    mobile->moveCameraButtonDown("Left");
    EXPECT_FALSE(mobile->moveLeft || mobile->moveRight || mobile->moveUp || mobile->moveDown);
    mobile->moveCameraButtonDown("up");
    mobile->moveCameraButtonDown("right");
    mobile->moveCameraButtonUp("up");
    EXPECT_TRUE(mobile->moveRight);
    EXPECT_FALSE(mobile->moveUp || mobile->moveLeft || mobile->moveDown);
}

TEST_F(Controls, AHeldArrowWaitsForFreeCameraMode) {
    mobile->moveCameraButtonDown("up");
    mobile->toggleDeployMode();
    EXPECT_TRUE(marker->active_self());
    EXPECT_FALSE(Mobile::camEnabled);
    Vec3 before = cam->position();
    w.step(kFrame);
    EXPECT_EQ(cam->position(), before);
    mobile->toggleDeployMode();
    EXPECT_FALSE(marker->active_self());
    EXPECT_TRUE(Mobile::camEnabled);
    w.step(kFrame);
    EXPECT_NEAR(cam->position().y - before.y, 1, 1e-4);
    // No panning while the game is paused.
    w.set_time_scale(0);
    before = cam->position();
    w.step(kFrame);
    EXPECT_EQ(cam->position(), before);
}

TEST_F(Controls, TheButtonGroupHidesOnVictoryOrDefeatInEveryMode) {
    struct Case {
        bool victory, game_over, deploy;
        bool shown;
    };
    const Case cases[] = {
        {false, false, false, true}, {true, false, false, false}, {false, true, true, false}, {true, true, false, false},
        {false, false, true, true},
    };
    for (const auto& c : cases) {
        Manager::victory = c.victory;
        Manager::gameOver = c.game_over;
        if (Mobile::deployMode != c.deploy) mobile->toggleDeployMode();
        w.step(kFrame);
        EXPECT_EQ(buttons->active_self(), c.shown) << c.victory << c.game_over << c.deploy;
    }
}

}  // namespace
}  // namespace cs
