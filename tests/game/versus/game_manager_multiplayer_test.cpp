// The two-player battle manager: the side claim, the wait for both sides and the connection
// panel's fade, strengths from each side's point of view, and the end of the battle.

#include "support/versus_fixture.h"

namespace cs::test {
namespace {

// Checks the battle manager from the claim of a side to the result panel. Each side carries its
// own manager, and the two meet through the world's time scale, the shared connection and result
// panels and the static battleEnded. A battle passes through three phases: time stands still until
// both sides are there, runs while the castle strengths are shown, and stops again once the result
// has faded in. The tests follow that order and read the panels and HUD parts after a counted
// number of frames.
class BattleManager : public VersusTest {};

TEST_F(BattleManager, OneSideAloneWaitsWithTheConnectionPanelShown) {
    Side a = side({});
    frames(20);
    EXPECT_EQ(w.time_scale(), 0) << "the battle waits for the second side";
    EXPECT_TRUE(connection->active_self());
    EXPECT_FLOAT_EQ(connection->get_component<UiPanel>()->alpha, 1);
    // Twenty frames have run, yet the duration is still zero, because it does not grow while time
    // is stopped.
    EXPECT_FLOAT_EQ(a.gm->battleDuration, 0);
}

TEST_F(BattleManager, BothSidesFadeThePanelOutInOneOverFadespeedSeconds) {
    side({});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    // Time is stopped on purpose, so that the change to 1 must come from the manager.
    w.set_time_scale(0);  // as a battle restarted after the last one stopped
    frames(1);
    EXPECT_EQ(w.time_scale(), 1) << "the first frame with both sides lets time run";
    // fadespeed 2 from a transparency of 1: half a second of fading, then hidden.
    frames(9);
    EXPECT_TRUE(connection->active_self());
    // The fade takes 0.1 a frame, so nine frames leave 1 - 0.9 = 0.1. The frame that started time
    // has therefore faded nothing.
    EXPECT_NEAR(connection->get_component<UiPanel>()->alpha, 0.1f, 1e-4);
    frames(2);
    EXPECT_FALSE(connection->active_self());
    frames(5);
    EXPECT_FALSE(connection->active_self()) << "once hidden it stays hidden";
}

TEST_F(BattleManager, WithoutAConnectionPanelBothSidesStartAtOnce) {
    w.destroy(connection);
    // A frame passes so that the panel is really gone before the sides start and look for it.
    frames(1);
    w.set_time_scale(0);  // as after a battle that stopped
    side({});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    EXPECT_EQ(w.time_scale(), 1) << "the battle does not wait for a panel that is not there";
    // Each of the two sides looks for the panel and reports it missing once.
    EXPECT_EQ(Log::count("no scene object \"Connection\""), 2);
}

TEST_F(BattleManager, SidesClaimByStartOrderFaceTheFieldAndColourTheFlagsOnTheirHalf) {
    SceneObject* flags[3];
    // One flag on each half and one exactly on the middle line, all white at first so that an
    // untouched flag can be told from a coloured one.
    const float xs[3] = {-20, 20, 0};
    for (int i = 0; i < 3; ++i) {
        flags[i] = w.create("Flag " + std::to_string(i));
        flags[i]->set_tag("Flag");
        flags[i]->set_position({xs[i], 0, 5});
        flags[i]->add_component<MeshShape>()->color = {1, 1, 1, 1};
    }
    // Two pieces of 100 and 50 give a strength of 150, which shows that the pieces are summed; the
    // single 80 opposite keeps the two sides apart.
    Side left = side({.x = -10, .pieces = {100, 50}, .camera = true});
    Side right = side({.x = 10, .host = false, .hud = "Right HUD", .pieces = {80}});
    frames(1);
    EXPECT_NEAR(left.object->euler().y, 180, 1e-3) << "a side at negative x turns to face the field";
    EXPECT_NEAR(right.object->euler().y, 0, 1e-3);
    // The left side is created first and so starts first. The claim tags the castle pieces under
    // the side, and the units find their goals by these tags.
    EXPECT_EQ(left.object->child("1")->tag(), "Player 1 castle") << "the first to start is Player 1";
    EXPECT_EQ(left.object->child("2")->tag(), "Player 1 castle");
    EXPECT_EQ(left.object->child("Camera rig")->tag(), "Untagged") << "the camera rig is no castle piece";
    EXPECT_EQ(right.object->child("1")->tag(), "Player 2 castle");
    EXPECT_EQ(flags[0]->get_component<MeshShape>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(flags[1]->get_component<MeshShape>()->color, Color(0, 0, 1, 1));
    EXPECT_EQ(flags[2]->get_component<MeshShape>()->color, Color(1, 1, 1, 1)) << "x = 0 is on neither half";
    EXPECT_EQ(error_lines(), 0);

    // Strengths from each side's own point of view: its own castle on the left.
    EXPECT_EQ(left.part("Left castle strength text")->get_component<UiLabel>()->text, "150");
    EXPECT_EQ(left.part("Right castle strength text")->get_component<UiLabel>()->text, "80");
    EXPECT_EQ(right.part("Left castle strength text")->get_component<UiLabel>()->text, "80");
    EXPECT_EQ(right.part("Right castle strength text")->get_component<UiLabel>()->text, "150");
    EXPECT_EQ(left.part("Left castle strength bar")->get_component<UiImage>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(right.part("Left castle strength bar")->get_component<UiImage>()->color, Color(0, 0, 1, 1));
    // Both denominators are Player 1's strength at start-up.
    right.object->child("1")->get_component<Castle>()->lives = 40.7f;
    frames(1);
    // 40.7 is shown as 40, where rounding would give 41.
    EXPECT_EQ(left.part("Right castle strength text")->get_component<UiLabel>()->text, "40") << "truncated";
    // The bar uses the untruncated 40.7, and dividing by 150 gives about 0.27, not the 0.51 that
    // this castle's own 80 would give.
    EXPECT_NEAR(left.part("Right castle strength bar")->get_component<UiImage>()->fill_amount, 40.7f / 150, 1e-5);
}

// Plays the same defeat of Player 1 twice, changing nothing but which side holds the camera,
// because the shared result panel is written from the point of view of the side being watched.
class BattleEnd : public VersusTest {
protected:
    // Player 1's castle falls on the host side, with the camera in use on one side or the other.
    void host_castle_falls(bool camera_on_host) {
        Side host = side({.camera = camera_on_host});
        side({.x = 30, .host = false, .hud = "Right HUD", .camera = !camera_on_host});
        frames(3);
        // Unequal counts make a swap of enemies and allies visible: 7 are the host's kills, 3 the
        // other side's.
        host.cm->player1kills = 7;
        host.cm->player2kills = 3;
        host.object->child("1")->get_component<Castle>()->lives = 0;
        frames(1);
        ASSERT_TRUE(GameManagerMultiplayer::battleEnded);
        EXPECT_EQ(result->child("result title")->get_component<UiLabel>()->text,
                  camera_on_host ? "DEFEAT" : "VICTORY");
        EXPECT_EQ(result->get_component<UiImage>()->color,
                  camera_on_host ? Color(0.9f, 0.2f, 0.2f, 0.95f) : Color(0, 0.7f, 0.8f, 0.95f));
        EXPECT_EQ(result->child("killed enemies")->get_component<UiLabel>()->text, camera_on_host ? "7" : "3");
        EXPECT_EQ(result->child("killed allies")->get_component<UiLabel>()->text, camera_on_host ? "3" : "7");
        EXPECT_TRUE(result->active_self());
        float duration = host.gm->battleDuration;
        // The panel fades in at fadespeed 2 (once, though both sides see the end), then game
        // time stops; the duration is frozen.
        EXPECT_NEAR(result->get_component<UiPanel>()->alpha, 0.1f, 1e-4) << "the fade begins at once";
        // Four more frames at 0.1 each lead from 0.1 to 0.5. Were both managers fading the panel,
        // the value would rise twice as fast.
        frames(4);
        EXPECT_NEAR(result->get_component<UiPanel>()->alpha, 0.5f, 1e-4);
        // Time has to run on during the fade and stops when the panel is fully shown.
        EXPECT_EQ(w.time_scale(), 1);
        frames(6);
        // The last step may overshoot 1, so the check asks for at least 1 rather than equality.
        EXPECT_GE(result->get_component<UiPanel>()->alpha, 1);
        EXPECT_EQ(w.time_scale(), 0);
        EXPECT_FLOAT_EQ(host.gm->battleDuration, duration);
    }
};

TEST_F(BattleEnd, TheHostsOwnObjectReadsDefeat) { host_castle_falls(true); }
TEST_F(BattleEnd, TheOtherSidesObjectReadsVictory) { host_castle_falls(false); }

TEST_F(BattleManager, TheResultShowsTheDurationWithOneDecimalAndBothSidesSeeTheEnd) {
    Side a = side({});
    Side b = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    // The arguments are the strengths of Player 1 and Player 2, the duration, and the kills of
    // each in the same order. Seen from Player 2, the strength 0 is its own and its 5 kills are
    // the enemies.
    b.gm->endBattle(10, 0, 83.44f, 2, 5);
    EXPECT_EQ(result->child("duration")->get_component<UiLabel>()->text, "83.4s");
    EXPECT_EQ(result->child("result title")->get_component<UiLabel>()->text, "DEFEAT")
        << "the side without host reads its own castle, Player 2's";
    EXPECT_EQ(result->child("killed enemies")->get_component<UiLabel>()->text, "5");
    // A second call writes the panel anew, this time with both strengths at 0, so an equal result
    // does not count as a win.
    a.gm->endBattle(0, 0, 1, 0, 0);
    EXPECT_EQ(result->child("result title")->get_component<UiLabel>()->text, "DEFEAT")
        << "both castles fallen at once is a defeat for the reader";
    EXPECT_TRUE(GameManagerMultiplayer::battleEnded);
}

TEST_F(BattleManager, TheSideWithoutHostNeverEndsTheBattleByItself) {
    Side a = side({.host = false, .hud = "Left HUD"});  // claims Player 1 by start order, host unset
    Side b = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    EXPECT_TRUE(Log::contains("claimed Player 1 but its army command's host flag says Player 2"));
    a.object->child("1")->get_component<Castle>()->lives = 0;
    b.object->child("1")->get_component<Castle>()->lives = 0;
    // One frame is enough to end a battle when a host is present, so five without an end show that
    // neither side here decides it.
    frames(5);
    EXPECT_FALSE(GameManagerMultiplayer::battleEnded);
}

TEST_F(BattleManager, TheLocalPlayerHookClaimsPlayerOneAloneAndShowsItsCamera) {
    Side a = side({.host = false, .pieces = {100}, .camera = true});
    // The camera is hidden beforehand, so that its being active at the end must come from the
    // hook.
    a.gm->cam->set_active(false);
    frames(1);
    // Start-up has already claimed the castle, so the tag is wiped to make the hook's own claim
    // visible.
    a.object->child("1")->set_tag("Untagged");
    a.gm->OnStartLocalPlayer();
    EXPECT_EQ(a.object->child("1")->tag(), "Player 1 castle");
    EXPECT_TRUE(a.cm->host) << "the only side present is the host";
    EXPECT_TRUE(a.gm->cam->active_self());
}

}  // namespace
}  // namespace cs::test
