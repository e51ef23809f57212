// The on-screen controls: panning within the bounds, the held flags, the button group on victory
// and defeat, and the deploy-mode switch with its marker.

#include <gtest/gtest.h>

#include "support/battle_fixture.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "engine/ui/widgets.h"
#include "engine/view/camera.h"
#include "game/battle/character_manager.h"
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
        reset_game_state();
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
        switcher = w.create("Switch selection mode button", buttons)->add_component<UiImage>();
        switcher->sprite = "from the scene";
        mobile = root->add_component<Mobile>();
        mobile->MoveSpeed = 10;
        mobile->moveUnits = "move";
        mobile->selectUnits = "select";
        w.step(kFrame);
    }
    void TearDown() override { reset_game_state(); }
    World w;
    SceneObject* cam = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* marker = nullptr;
    Mobile* mobile = nullptr;
    UiImage* switcher = nullptr;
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

// The box-or-move switch: offered only in selection mode, each press flips the flag and the
// button's image, and two presses bring both back.
TEST_F(Controls, TheSelectionModeSwitchFlipsMoveOrdersAndItsImage) {
    EXPECT_EQ(switcher->sprite, "select") << "start-up shows the mode in force";
    EXPECT_FALSE(switcher->object().active_self()) << "hidden outside selection mode";
    CharacterManager::selectionMode = true;
    w.step(kFrame);
    EXPECT_TRUE(switcher->object().active_self());
    mobile->switchSelectionMode();
    EXPECT_TRUE(Mobile::selectionModeMove);
    EXPECT_EQ(switcher->sprite, "move");
    mobile->switchSelectionMode();
    EXPECT_FALSE(Mobile::selectionModeMove);
    EXPECT_EQ(switcher->sprite, "select");
    CharacterManager::selectionMode = false;
    w.step(kFrame);
    EXPECT_FALSE(switcher->object().active_self());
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

// The battle scene as shipped: its camera rig, its camera and its controls.
class BattleSceneControls : public ::testing::Test {
protected:
    static constexpr float kDt = 0.05f;
    void SetUp() override {
        register_game_types();
        reset_game_state();
        w.set_screen_size({1280, 720});
        w.set_scene_source(&content);
        ASSERT_TRUE(content.open());
        ASSERT_TRUE(w.load_scene_now("GamePlay"));
        w.step(kDt);  // start-up
        mobile = w.find("Mobile")->get_component<Mobile>();
        cam = w.main_camera().get();
        ASSERT_TRUE(mobile && cam);
        step = mobile->MoveSpeed * kDt;
    }
    void TearDown() override { reset_game_state(); }
    void hold(const char* direction, double seconds) {
        mobile->moveCameraButtonDown(direction);
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) w.step(kDt);
        mobile->moveCameraButtonUp(direction);
    }
    bool on_screen(Vec3 p) const {
        Vec3 s = CameraView::main(w)->world_to_screen(p);
        return s.z > 0 && s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720;
    }
    World w;
    ContentLibrary content{CS_CONTENT_DIR};
    Mobile* mobile = nullptr;
    SceneObject* cam = nullptr;
    float step = 0;
};

// Held long enough, each arrow stops within a step past its bound, and the opposite one brings the
// camera back; at either end of the field that end's castle is in view, and the camera never goes
// under the ground.
TEST_F(BattleSceneControls, ArrowsPanTheSceneCameraAlongTheFieldWithinTheBounds) {
    const Vec3 enemy_keep{0, 13.6f, 45}, player_keep{0, 13.5f, -45};
    EXPECT_TRUE(on_screen(enemy_keep) && on_screen(player_keep)) << "both castles in the opening view";

    hold("left", 14);
    EXPECT_GE(cam->local_position().z, 90);
    EXPECT_LT(cam->local_position().z, 90 + step + 1e-3f);
    EXPECT_TRUE(on_screen(enemy_keep));

    hold("right", 14);
    EXPECT_LE(cam->local_position().z, -90);
    EXPECT_GT(cam->local_position().z, -90 - step - 1e-3f);
    EXPECT_TRUE(on_screen(player_keep));

    hold("down", 4);
    EXPECT_LE(cam->local_position().y, -6);
    EXPECT_GT(cam->local_position().y, -6 - step - 1e-3f);
    EXPECT_GT(cam->position().y, 5) << "well above the ground";

    hold("up", 4);
    EXPECT_GE(cam->local_position().y, 26);
    EXPECT_LT(cam->local_position().y, 26 + step + 1e-3f);
    EXPECT_TRUE(on_screen(player_keep));
}

}  // namespace
}  // namespace cs
