// The battle camera on a phone held upright, on the game's own content: it starts from its
// portrait placement, the finger turn and the mouse take that placement as their start, and the
// reset key puts the camera back there; a wide screen keeps the scene's own placement.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/view/aspect_pose.h"
#include "engine/view/camera.h"
#include "game/controls/cam_controller.h"
#include "support/game_world.h"

namespace cs {
namespace {

class PortraitFraming : public test::GameWorldTest {
protected:
    SceneObject* camera() { return world().main_camera().get(); }
    void key(const char* k) {
        world().service<Input>().key_down(k);
        world().step(0.05f);
        world().service<Input>().key_up(k);
        world().step(0.05f);
    }
    static bool near(Vec3 a, Vec3 b, float e = 1e-3f) { return (a - b).length() < e; }
};

TEST_F(PortraitFraming, TheCameraStartsAndResetsToItsPortraitPlacement) {
    struct Case {
        Vec2 screen;
        bool portrait;
    };
    for (Case c : {Case{{1280, 720}, false}, Case{{1024, 768}, false}, Case{{720, 1280}, true}, Case{{1080, 2340}, true}}) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        make_world();
        world().set_screen_size(c.screen);
        battle(1, 1);
        SceneObject* cam = camera();
        ASSERT_TRUE(cam);
        const auto* pose = cam->get_component<AspectPose>();
        ASSERT_TRUE(pose);
        EXPECT_EQ(pose->holds(), c.portrait);
        // The scene's own placement of the camera, as written in the scene.
        const Vec3 own_position{0, 0, 0};
        const Vec3 start_position = c.portrait ? pose->position : own_position;
        EXPECT_TRUE(near(cam->local_position(), start_position));
        const Vec3 pitch_yaw = cam->local_rotation().to_euler();
        auto* turn = cam->get_component<CamController>();
        ASSERT_TRUE(turn);
        EXPECT_NEAR(turn->rotationX, pitch_yaw.x > 180 ? pitch_yaw.x - 360 : pitch_yaw.x, 1e-3);
        if (c.portrait) {
            EXPECT_NEAR(turn->rotationX, pose->rotation.x, 1e-2);
            EXPECT_NEAR(turn->rotationY, pose->rotation.y, 1e-2);
        }
        // Looking down more upright than across: the sky stays above the bars.
        EXPECT_EQ(turn->rotationX > 30, c.portrait);
        // Panned away and back with the reset key.
        world().service<Input>().key_down("d");
        frames(10);
        world().service<Input>().key_up("d");
        world().step(0.05f);
        EXPECT_FALSE(near(cam->local_position(), start_position, 0.5f));
        key("r");
        EXPECT_TRUE(near(cam->local_position(), start_position));
        EXPECT_NEAR(turn->rotationX, pitch_yaw.x > 180 ? pitch_yaw.x - 360 : pitch_yaw.x, 1e-3);
    }
}

}  // namespace
}  // namespace cs
