// The army command, the on-screen controls and the camera control on the real battle scene,
// played through the scenario runner the way a player would, and read back from the dump.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/battle_content.h"
#include "engine/core/math.h"
#include "game/controls/mobile.h"
#include "support/scenario_run.h"

namespace cs {
namespace {

using nlohmann::json;
using test::ScenarioRun;

constexpr const char* kGround = "[640, 450]";  // a screen point over the battle ground

class BattleScenario : public ::testing::Test {
protected:
    void SetUp() override { scenario.options.seed = 3; }
    void TearDown() override {
        Mobile::selectionModeMove = false;  // class-level: kept across runs in one process
    }

    // Plays the steps on the battle scene (0.02 s frames, 1280 x 800) and returns the snapshots.
    std::vector<json> play(const std::string& steps) {
        // The first level, its tutorial already seen, with three knights in front of the castle.
        return scenario.play(ScenarioRun::script("GamePlay", 0.02f, 1280, 800, std::string(R"(
            {"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
            {"at": 0, "spawn": {"template": "Knight", "name": "Knight 1", "position": [-6, 0, -26]}},
            {"at": 0, "spawn": {"template": "Knight", "name": "Knight 2", "position": [0, 0, -25]}},
            {"at": 0, "spawn": {"template": "Knight", "name": "Knight 3", "position": [6, 0, -26]}},)") + steps));
    }
    std::vector<json> run(const std::filesystem::path& script) { return scenario.play_file(script); }

    static const json& object(const json& snap, const std::string& name) { return test::snapshot_object(snap, name); }
    static json behaviour(const json& snap, const std::string& name, const std::string& type) {
        return test::snapshot_behaviour(snap, name, type);
    }
    static json manager(const json& snap) { return behaviour(snap, "Manager", "CharacterManager"); }
    // Units below "Characters", the parent of deployed units.
    static int deployed_units(const json& snap) {
        int id = object(snap, "Characters")["id"].get<int>(), n = 0;
        for (const auto& o : snap["objects"]) n += o["parent"] == id;
        return n;
    }
    static json by_id(const json& snap, int id) {
        for (const auto& o : snap["objects"])
            if (o["id"] == id) return o;
        return json();
    }
    static bool logged(const json& snap, const std::string& line) { return test::snapshot_logged(snap, line); }

    static int start_gold() { return test::level_start_gold(0); }

    ScenarioRun scenario;
};

TEST_F(BattleScenario, DeployingNeedsTheWholePriceAndShortGoldShowsTheWarningForTwoSeconds) {
    struct Case {
        int gold;
        int units_after, gold_after;
        bool warning;
        float tint_before, tint_after;  // grey of the knight's button
    };
    // The knight (button "0") costs 50.
    const Case cases[] = {
        {50, 1, 0, false, 1, 0.7f},
        {49, 0, 49, true, 0.7f, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        auto snaps = play(std::string(R"(
            {"at": 0.1, "click": "Deploy units button"},
            {"at": 0.2, "set": {"object": "Manager", "behaviour": "CharacterManager", "field": "gold", "value": )") +
                          std::to_string(c.gold) + R"(}},
            {"at": 0.3, "dump": true},
            {"at": 0.4, "pointer_down": )" + kGround + R"(},
            {"at": 0.42, "pointer_up": )" + kGround + R"(},
            {"at": 0.42, "dump": true},
            {"at": 2.38, "dump": true},
            {"at": 2.44, "dump": true},
            {"at": 2.5, "quit": true})");
        ASSERT_EQ(snaps.size(), 5u);
        EXPECT_EQ(snaps[0]["statics"]["Mobile.deployMode"], true);
        EXPECT_EQ(object(snaps[0], "Deploy marker")["shown"], true);
        EXPECT_EQ(deployed_units(snaps[0]), 0);
        EXPECT_FLOAT_EQ(behaviour(snaps[0], "0", "UiImage")["color"][0].get<float>(), c.tint_before);

        const json& after = snaps[1];
        EXPECT_EQ(deployed_units(after), c.units_after);
        EXPECT_EQ(manager(after)["gold"], c.gold_after);
        EXPECT_EQ(logged(after, "Hit Ground"), c.units_after == 1);
        EXPECT_TRUE(logged(after, "hit to Battle ground"));
        EXPECT_EQ(object(after, "gold warning")["shown"], c.warning);
        json tint = behaviour(after, "0", "UiImage")["color"];
        EXPECT_EQ(tint, json::array({c.tint_after, c.tint_after, c.tint_after, 1.0f}));
        // The warning stays for 2 s of game time from the press at 0.4 s.
        EXPECT_EQ(object(snaps[2], "gold warning")["shown"], c.warning);
        EXPECT_EQ(object(snaps[3], "gold warning")["shown"], false);
    }
}

// A tap on the ground with deploy mode off deploys nothing and says how to deploy; a deployment
// shows what it cost beside the gold.
TEST_F(BattleScenario, ATapOutsideDeployModeShowsTheHintAndSpendingShowsThePrice) {
    auto snaps = play(std::string(R"(
        {"at": 0.1, "dump": true},
        {"at": 0.2, "tap": )") + kGround + R"(},
        {"at": 0.3, "dump": true},
        {"at": 0.4, "click": "Deploy units button"},
        {"at": 0.5, "tap": )" + kGround + R"(},
        {"at": 0.6, "dump": true},
        {"at": 0.7, "quit": true})");
    ASSERT_EQ(snaps.size(), 4u);
    EXPECT_EQ(object(snaps[0], "deploy hint")["shown"], false);
    EXPECT_EQ(object(snaps[1], "deploy hint")["shown"], true);
    EXPECT_EQ(deployed_units(snaps[1]), 0);
    EXPECT_EQ(deployed_units(snaps[2]), 1);
    EXPECT_EQ(object(snaps[2], "added gold text")["shown"], true);
    EXPECT_EQ(behaviour(snaps[2], "added gold text", "UiLabel")["text"], "−50");
}

// A killed enemy pays its reward, shown rising over where it fell and gone a moment later.
TEST_F(BattleScenario, AKilledEnemyShowsItsRewardRisingOverIt) {
    auto snaps = play(R"(
        {"at": 0.1, "spawn": {"template": "Orc", "name": "Doomed orc", "position": [0, 0, 10]}},
        {"at": 0.3, "set": {"object": "Doomed orc", "behaviour": "Character", "field": "lives", "value": 0}},
        {"at": 0.4, "dump": true},
        {"at": 0.8, "dump": true},
        {"at": 2.0, "dump": true},
        {"at": 2.1, "quit": true})");
    ASSERT_EQ(snaps.size(), 4u);
    ASSERT_EQ(test::snapshot_count_named(snaps[0], "Reward notice"), 1);
    EXPECT_EQ(behaviour(snaps[0], "Reward notice", "UiLabel")["text"], "+30");
    float y0 = behaviour(snaps[0], "Reward notice", "UiLayout")["offset"][1].get<float>();
    float y1 = behaviour(snaps[1], "Reward notice", "UiLayout")["offset"][1].get<float>();
    EXPECT_GT(y1, y0) << "it rises";
    EXPECT_EQ(test::snapshot_count_named(snaps[2], "Reward notice"), 0) << "and goes";
}

TEST_F(BattleScenario, ABoxDragSelectsAndAMoveOrderSendsTheSelectedUnits) {
    // Select the three knights of the army with a box around them, then switch to move orders
    // with the on-screen switch and order a move with a tap.
    auto snaps = play(std::string(R"(
        {"at": 0.1, "click": "Character selection button"},
        {"at": 0.3, "dump": true},
        {"at": 0.4, "drag": {"from": [100, 700], "to": [1180, 60], "seconds": 0.3}},
        {"at": 0.6, "dump": true},
        {"at": 0.9, "dump": true},
        {"at": 1.0, "click": "Switch selection mode button"},
        {"at": 1.1, "tap": )") + kGround + R"(},
        {"at": 1.2, "dump": true},
        {"at": 1.3, "key_down": "space"},
        {"at": 1.32, "key_up": "space"},
        {"at": 1.4, "dump": true},
        {"at": 1.5, "quit": true})");
    ASSERT_EQ(snaps.size(), 6u);
    EXPECT_EQ(snaps[0]["statics"]["CharacterManager.selectionMode"], true);
    EXPECT_EQ(snaps[0]["statics"]["Mobile.camEnabled"], false);
    EXPECT_EQ(snaps[0]["input"]["cursor"]["image"], "cursor_select");
    EXPECT_EQ(behaviour(snaps[0], "Character selection button", "UiImage")["color"], json::array({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(object(snaps[0], "Switch selection mode button")["shown"], true) << "offered in selection mode";
    EXPECT_EQ(behaviour(snaps[0], "Switch selection mode button", "UiImage")["sprite"], "select_units");

    // During the drag the box is drawn between the press and the pointer, in GUI coordinates.
    ASSERT_EQ(snaps[1]["gui"]["boxes"].size(), 1u);
    json box = snaps[1]["gui"]["boxes"][0]["rect"];
    EXPECT_FLOAT_EQ(box[0].get<float>(), 100);
    EXPECT_FLOAT_EQ(box[1].get<float>(), 100);  // 800 - max(700, pointer y)
    EXPECT_EQ(snaps[2]["gui"]["boxes"].size(), 0u) << "released: no box";

    int selected = 0;
    for (const char* k : {"Knight 1", "Knight 2", "Knight 3"})
        selected += behaviour(snaps[2], k, "Character")["selected"].get<bool>();
    EXPECT_EQ(selected, 3);

    // The tap orders every selected unit to the same ground point and shows the marker there.
    const json& order = snaps[3];
    EXPECT_EQ(order["statics"]["Mobile.selectionModeMove"], true);
    EXPECT_EQ(behaviour(order, "Switch selection mode button", "UiImage")["sprite"], "move_units");
    json point = order["statics"]["CharacterManager.clickedPos"];
    EXPECT_NE(point, json::array({0.0, 0.0, 0.0}));
    for (const char* k : {"Knight 1", "Knight 2", "Knight 3"}) {
        json c = behaviour(order, k, "Character");
        EXPECT_TRUE(c["goingToClickedPos"].get<bool>()) << k;
        EXPECT_EQ(c["targetPosition"], point) << k;
    }
    EXPECT_EQ(object(order, "target")["shown"], true);

    // "space" leaves selection mode: everything deselected, the marker hidden.
    const json& left = snaps[4];
    EXPECT_EQ(left["statics"]["CharacterManager.selectionMode"], false);
    EXPECT_EQ(left["statics"]["Mobile.camEnabled"], true);
    for (const char* k : {"Knight 1", "Knight 2", "Knight 3"})
        EXPECT_FALSE(behaviour(left, k, "Character")["selected"].get<bool>()) << k;
    EXPECT_EQ(object(left, "target")["shown"], false);
    EXPECT_EQ(object(left, "Switch selection mode button")["shown"], false);
}

TEST_F(BattleScenario, DeployModeAndSelectionModeAreNeverOnTogether) {
    auto snaps = play(R"(
        {"at": 0.1, "click": "Character selection button"},
        {"at": 0.3, "click": "Deploy units button"},
        {"at": 0.5, "dump": true},
        {"at": 0.6, "click": "Character selection button"},
        {"at": 0.8, "dump": true},
        {"at": 0.9, "quit": true})");
    ASSERT_EQ(snaps.size(), 3u);
    const json& deploy = snaps[0];
    EXPECT_EQ(deploy["statics"]["CharacterManager.selectionMode"], false);
    EXPECT_EQ(deploy["statics"]["Mobile.deployMode"], true);
    EXPECT_EQ(deploy["statics"]["Mobile.camEnabled"], false);
    EXPECT_EQ(object(deploy, "Deploy marker")["shown"], true);
    const json& select = snaps[1];
    EXPECT_EQ(select["statics"]["CharacterManager.selectionMode"], true);
    EXPECT_EQ(select["statics"]["Mobile.deployMode"], false);
    EXPECT_EQ(select["statics"]["Mobile.camEnabled"], false);
    EXPECT_EQ(object(select, "Deploy marker")["shown"], false);
}

TEST_F(BattleScenario, ThePitchStopsAtTheClampAndSpreadingFingersMovesTheCameraForward) {
    // One finger dragged far upwards, frame after frame, then two fingers spread from 100 to 200
    // pixels apart in one frame with zoomSpeed 1.
    std::string steps = R"({"at": 0.05, "set": {"object": "Main Camera", "behaviour": "CamController", "field": "zoomSpeed", "value": 1}},)";
    for (int i = 0; i < 40; ++i)
        steps += R"({"at": )" + std::to_string(0.1 + 0.02 * i) + R"(, "touches": [[640, 400, 0, -400]]},)";
    steps += R"(
        {"at": 1.0, "dump": true},
        {"at": 1.1, "touches": [[600, 400, -50, 0], [800, 400, 50, 0]]},
        {"at": 1.12, "dump": true},
        {"at": 1.2, "quit": true})";
    auto snaps = play(steps);
    ASSERT_EQ(snaps.size(), 3u);
    json cam = behaviour(snaps[0], "Main Camera", "CamController");
    EXPECT_EQ(cam["rotationX"].get<float>(), cam["clampAngle"].get<float>());

    json before = object(snaps[0], "Main Camera")["position"], after = object(snaps[1], "Main Camera")["position"];
    float pitch = cam["rotationX"].get<float>() * 3.14159265f / 180;
    float yaw = object(snaps[0], "Main Camera")["rotation"][1].get<float>() * 3.14159265f / 180;
    // The camera's forward axis at that pitch and yaw: (sin yaw cos, -sin, cos yaw cos).
    cs::Vec3 moved{after[0].get<float>() - before[0].get<float>(), after[1].get<float>() - before[1].get<float>(),
               after[2].get<float>() - before[2].get<float>()};
    EXPECT_NEAR(moved.x, 0.5f * std::sin(yaw) * std::cos(pitch), 1e-4);
    EXPECT_NEAR(moved.y, -0.5f * std::sin(pitch), 1e-4);
    EXPECT_NEAR(moved.z, 0.5f * std::cos(yaw) * std::cos(pitch), 1e-4);
}

TEST_F(BattleScenario, TheDemoBattleDeploysUnitsFromTheButtons) {
    // A player's opening: deploy mode, then a knight, an archer and a wizard from their buttons.
    auto snaps = play(std::string(R"(
        {"at": 0.1, "click": "Deploy units button"},
        {"at": 0.3, "tap": [560, 450]},
        {"at": 0.5, "click": "1"},
        {"at": 0.7, "tap": [720, 450]},
        {"at": 0.9, "call": {"object": "Manager", "behaviour": "CharacterManager", "operation": "AddGold", "arg": 100}},
        {"at": 1.0, "click": "2"},
        {"at": 1.2, "tap": )") + kGround + R"(},
        {"at": 1.4, "dump": true},
        {"at": 6.0, "dump": true},
        {"at": 6.1, "quit": true})");
    ASSERT_EQ(snaps.size(), 3u);
    const json& s = snaps[0];
    EXPECT_EQ(deployed_units(s), 3);
    EXPECT_EQ(manager(s)["gold"], start_gold() - 50 - 70 + 100 - 120);
    EXPECT_EQ(manager(s)["selectedUnit"], 2);
    // Each button shows its price; the outline follows the chosen button.
    const std::pair<const char*, const char*> prices[] = {{"0", "50 $"}, {"1", "70 $"}, {"2", "120 $"}};
    for (auto& [button, price] : prices) {
        int id = object(s, button)["id"].get<int>();
        json label;
        for (const auto& o : s["objects"])
            if (o["parent"] == id && o["name"] == "Price") label = by_id(s, o["id"].get<int>());
        ASSERT_TRUE(label.is_object()) << button;
        for (const auto& b : label["behaviours"]) {
            if (b["type"] == "UiLabel") {
                EXPECT_EQ(b["text"], price) << button;
            }
        }
        EXPECT_EQ(behaviour(s, button, "UiOutline")["enabled"], std::string(button) == "2") << button;
    }
    // The deployed units march off towards the enemy castle (forward is +z).
    int id = object(snaps[1], "Characters")["id"].get<int>();
    int moved = 0;
    for (const auto& o : snaps[1]["objects"])
        if (o["parent"] == id)
            moved += o["position"][2].get<float>() > by_id(s, o["id"].get<int>())["position"][2].get<float>() + 1;
    EXPECT_EQ(moved, 3);
}

TEST_F(BattleScenario, TheHeadlessDemoBattlePlaysThePlayerDeployingFromTheButtons) {
    auto snaps = run(std::filesystem::path(CS_CONTENT_DIR) / "scenarios" / "battle_demo.json");
    ASSERT_EQ(snaps.size(), 4u);
    // The opening: deploy mode, a knight, then an archer chosen by its button.
    EXPECT_EQ(manager(snaps[0])["deployed"], 2);
    EXPECT_EQ(manager(snaps[0])["gold"], start_gold() - 50 - 70);
    EXPECT_EQ(manager(snaps[0])["selectedUnit"], 1);
    // The bomb, loaded after 20 s, went off at 21.5 s.
    EXPECT_LT(manager(snaps[1])["bombProgress"].get<float>(), 0.1f);
    // Every deployment wrote its line, and more units came later in the battle.
    int lines = 0;
    for (const auto& snap : snaps)
        for (const auto& l : snap["log"]) lines += l == "Hit Ground";
    int deployed = manager(snaps.back())["deployed"].get<int>();
    EXPECT_GT(deployed, 2);
    EXPECT_EQ(lines, deployed);
}

}  // namespace
}  // namespace cs
