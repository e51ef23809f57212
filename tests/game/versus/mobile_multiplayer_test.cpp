// The two-player on-screen controls: the button group, the deploy switch, the selection switch,
// and panning the camera in use along its rig.

#include "support/versus_fixture.h"

namespace cs::test {
namespace {

// Builds the on-screen controls by hand and checks how their modes exclude one another. Deploy
// mode, selection mode and the camera switch are static and shared with the army command, so a
// change made on either side has to be carried over to the buttons of the other. Visibility and
// panning are brought up to date frame by frame, while the mode switches act within the call.
class VersusControls : public VersusTest {
protected:
    void SetUp() override {
        VersusTest::SetUp();
        // The tree is built inactive and switched on at the end, so that the controls start with
        // their sprites set and their buttons in place.
        SceneObject* m = w.create_inert("Mobile multiplayer");
        mobile = m->add_component<MobileMultiplayer>();
        mobile->moveUnits = "move";
        mobile->selectUnits = "select";
        buttons = w.create_inert("Buttons", m);
        deploy = w.create_inert("Deploy units button", buttons);
        deploy->add_component<UiImage>();
        swap = w.create_inert("Switch selection mode button", buttons);
        // The starting sprite differs from both switch sprites, so a press that changes nothing
        // cannot pass for one that did.
        swap->add_component<UiImage>()->sprite = "scene's own";
        w.activate_new(*m);
    }
    MobileMultiplayer* mobile = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* deploy = nullptr;
    SceneObject* swap = nullptr;
};

TEST_F(VersusControls, TheButtonsShowOnlyWithBothSidesAndUntilTheBattleEnds) {
    Side a = side({});
    frames(3);
    EXPECT_FALSE(buttons->active_self()) << "one side: hidden";
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    EXPECT_TRUE(buttons->active_self());
    EXPECT_FALSE(swap->active_self()) << "the switch shows only in selection mode";
    a.cm->selectCharacters();
    frames(1);
    EXPECT_TRUE(swap->active_self());
    GameManagerMultiplayer::battleEnded = true;
    frames(1);
    EXPECT_FALSE(buttons->active_self());
    // active_self reads the object's own flag, so the switch can count as active while the group
    // above it is hidden.
    EXPECT_TRUE(swap->active_self()) << "the switch still follows selection mode";
}

TEST_F(VersusControls, DeployModeEndsSelectionModeAndRecoloursTheButton) {
    Side a = side({});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    a.cm->selectCharacters();
    ASSERT_FALSE(MobileMultiplayer::camEnabled);
    mobile->toggleDeployMode();
    EXPECT_TRUE(MobileMultiplayer::deployMode);
    EXPECT_FALSE(CharacterManagerMultiplayer::selectionMode);
    // The camera stays locked although selection mode has ended, because deploy mode blocks
    // panning as well.
    EXPECT_FALSE(MobileMultiplayer::camEnabled);
    EXPECT_EQ(deploy->get_component<UiImage>()->color, Color(1, 0, 0, 1));
    // Selection mode in turn ends deploy mode.
    a.cm->selectCharacters();
    EXPECT_FALSE(MobileMultiplayer::deployMode);
    EXPECT_EQ(deploy->get_component<UiImage>()->color, Color::white());
    // With the controls present, deploying needs deploy mode.
    a.cm->selectCharacters();
    // Selection mode has just been left and deploy mode is off, so no mode of the controls allows
    // this deployment.
    MobileMultiplayer::deployMode = false;
    // Gold is set well above the price, so it cannot decide the outcome.
    a.cm->gold = 100;
    SideSetup s;
    a.cm->deployAt({-10, 0, 0});
    EXPECT_EQ(w.find_all_with_tag("Player 1 unit").size(), 1u)
        << "an order by point is the computer's, which is always in deploy mode";
}

TEST_F(VersusControls, TwoPressesOfTheSwitchBringFlagAndSpriteBack) {
    side({});
    frames(1);
    mobile->switchSelectionMode();
    EXPECT_TRUE(MobileMultiplayer::selectionModeMove);
    EXPECT_EQ(swap->get_component<UiImage>()->sprite, "move");
    mobile->switchSelectionMode();
    EXPECT_FALSE(MobileMultiplayer::selectionModeMove);
    // The second press brings the sprite for selecting, not the one the scene began with, which is
    // lost after the first press.
    EXPECT_EQ(swap->get_component<UiImage>()->sprite, "select");
}

TEST_F(VersusControls, ArrowsPanTheCameraInUseAlongItsRigWithinTheBounds) {
    Side a = side({.camera = true});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    SceneObject* cam = a.object->child("Camera rig/Main Camera");
    cam->set_local_position({0, 0, 89.9f});
    // Turned this way, a pan to the left raises z and a pan to the right lowers it.
    cam->set_local_rotation(Quat::euler(0, 90, 0));  // its right axis along the rig's -z
    // The press sets a flag that holds until the matching release, so the frames below pan without
    // further calls.
    mobile->moveCameraButtonDown("left");
    frames(1);
    EXPECT_EQ(cam->local_position().z, 89.9f) << "no speed set: no panning";
    mobile->MoveSpeed = 10;
    frames(1);
    // The step is 10 * 0.05 = 0.5, from 89.9 to 90.4. The bound is tested before the step and not
    // applied to its result, so the next frame moves nothing.
    EXPECT_NEAR(cam->local_position().z, 90.4f, 1e-3) << "one step, possibly past the bound";
    frames(1);
    EXPECT_NEAR(cam->local_position().z, 90.4f, 1e-3);
    // The left arrow is released first, so that the two directions do not work against each other.
    mobile->moveCameraButtonUp("left");
    mobile->moveCameraButtonDown("right");
    MobileMultiplayer::camEnabled = false;
    frames(1);
    EXPECT_NEAR(cam->local_position().z, 90.4f, 1e-3) << "no panning in deploy or selection mode";
    MobileMultiplayer::camEnabled = true;
    frames(1);
    // Panning back is allowed from beyond the bound, otherwise the camera would be stuck there.
    EXPECT_NEAR(cam->local_position().z, 89.9f, 1e-3);
    // An unknown direction is ignored and must not be taken for left.
    mobile->moveCameraButtonDown("sideways");
    EXPECT_FALSE(mobile->moveLeft);
}

}  // namespace
}  // namespace cs::test
