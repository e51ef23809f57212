// The battle's x2 speed, played on the real battle scene: the battle's game time per frame
// doubles, and the tutorial's slow motion wins while it runs.

#include <gtest/gtest.h>

#include "support/scenario_run.h"

namespace cs {
namespace {

using nlohmann::json;
using test::ScenarioRun;

constexpr const char* kToggle = R"({"call": {"object": "Game speed", "behaviour": "GameSpeed", "operation": "toggleSpeed"}})";

std::string step(double at, const std::string& action) {
    // {"call": ...} with "at" in front
    return "{\"at\": " + std::to_string(at) + ", " + action.substr(1);
}

TEST(GameSpeed, DoubleSpeedDoublesTheGameTimeOfEachFrameAndBackAgain) {
    ScenarioRun run;
    auto snaps = run.play(ScenarioRun::script("GamePlay", 0.02f, 1280, 720,
        R"({"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
           {"at": 0.02, "load_scene": "GamePlay"},
           {"at": 0.6, "dump": true}, {"at": 1.0, "dump": true},)" +
        step(1.02, kToggle) + R"(, {"at": 1.2, "dump": true}, {"at": 1.6, "dump": true},)" + step(1.62, kToggle) +
        R"(, {"at": 1.8, "dump": true}, {"at": 2.2, "dump": true}, {"at": 2.3, "quit": true})"));
    ASSERT_GE(snaps.size(), 6u);
    auto per_frame = [&](size_t a, size_t b) {
        return (snaps[b]["time"].get<double>() - snaps[a]["time"].get<double>()) /
               static_cast<double>(snaps[b]["frame"].get<int>() - snaps[a]["frame"].get<int>());
    };
    EXPECT_NEAR(per_frame(0, 1), 0.02, 1e-6);
    EXPECT_NEAR(per_frame(2, 3), 0.04, 1e-6);
    EXPECT_EQ(snaps[3]["time_scale"], 2.0);
    EXPECT_NEAR(per_frame(4, 5), 0.02, 1e-6);
    EXPECT_EQ(test::snapshot_behaviour(snaps[3], "Game speed", "GameSpeed")["doubleSpeed"], true);
    EXPECT_EQ(test::snapshot_behaviour(snaps[3], "Speed button", "UiLabel")["text"], "×2");
    EXPECT_EQ(test::snapshot_behaviour(snaps[5], "Speed button", "UiLabel")["text"], "×1");
}

// The first battle's tutorial slows the battle to a tenth while a hint shows; x2 waits and comes
// back once the tutorial has put the time scale back.
TEST(GameSpeed, TheTutorialsSlowMotionWinsWhileItRuns) {
    ScenarioRun run;
    auto snaps = run.play(ScenarioRun::script("GamePlay", 0.02f, 1280, 720,
        step(0.02, kToggle) + R"(, {"at": 0.3, "dump": true}, {"at": 2.0, "dump": true}, {"at": 4.2, "dump": true},
           {"at": 4.3, "quit": true})"));
    ASSERT_GE(snaps.size(), 3u);
    EXPECT_EQ(snaps[0]["time_scale"], 2.0) << "x2 before the first hint";
    EXPECT_NEAR(snaps[1]["time_scale"].get<double>(), 0.1, 1e-6) << "the hint's slow motion";
    EXPECT_EQ(test::snapshot_behaviour(snaps[1], "Game speed", "GameSpeed")["doubleSpeed"], true);
    EXPECT_EQ(snaps[2]["time_scale"], 2.0) << "x2 again after the hint";
}

}  // namespace
}  // namespace cs
