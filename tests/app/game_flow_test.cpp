// The whole game headless, as a player plays it: launch, splash, main menu, level selection,
// loading screen, the first battle with its tutorial, a win, the next level, home; and the
// progress read back after a restart on the same data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/game_types.h"
#include "support/scenario_run.h"

namespace cs::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

int errors(const json& snap) {
    int n = 0;
    for (const auto& l : snap["log"]) n += l.get<std::string>().rfind("error", 0) == 0;
    return n;
}

TEST(GameFlow, FromLaunchToTheSecondLevelAndBackHomeWithTheProgressKept) {
    reset_game_state();
    ScenarioRun run;
    run.options.seed.reset();  // the scenario's own seed
    // The scenario a maintainer can play too: content/scenarios/game_flow.json.
    std::ifstream in(fs::path(CS_CONTENT_DIR) / "scenarios" / "game_flow.json");
    std::stringstream script;
    script << in.rdbuf();
    auto snaps = run.play(script.str());
    ASSERT_EQ(snaps.size(), 11u);  // ten dumps and the one at the end
    const json &splash = snaps[0], &menu = snaps[1], &select = snaps[2], &loading = snaps[3], &battle = snaps[4],
               &deployed = snaps[5], &won = snaps[6], &next = snaps[7], &second = snaps[8], &home = snaps[9];
    // The splash screen for 8.5 s, then the main menu.
    EXPECT_EQ(splash["scene"], "Splash");
    EXPECT_EQ(menu["scene"], "MainMenu");
    // The level selection: only the first level open.
    EXPECT_EQ(select["scene"], "LevelSelection");
    EXPECT_EQ(select["statics"]["Preferences.LevelUnlock"], 1);
    EXPECT_EQ(snapshot_behaviour(select, "Level 1", "UiButton")["clickable"], true);
    EXPECT_EQ(snapshot_behaviour(select, "Level 2", "UiButton")["clickable"], false);
    // The loading screen for 9.5 s, then the first battle with its tutorial.
    EXPECT_EQ(loading["scene"], "LoadingScene");
    EXPECT_EQ(battle["scene"], "LoadingScene") << "9.5 s from 14.5 s";
    EXPECT_EQ(deployed["scene"], "GamePlay");
    EXPECT_EQ(snapshot_behaviour(deployed, "Level manager", "LevelManager")["CurLevel"], 0);
    EXPECT_EQ(snapshot_behaviour(deployed, "Level manager", "LevelManager")["tutorialRunning"], true);
    EXPECT_EQ(deployed["statics"]["Preferences.Tutorial"], 1);
    EXPECT_EQ(snapshot_behaviour(deployed, "Manager", "CharacterManager")["deployed"], 5);
    // The castle falls: won, the next level unlocked and saved.
    EXPECT_EQ(won["statics"]["Manager.victory"], true);
    EXPECT_EQ(won["statics"]["Manager.gameOver"], false);
    EXPECT_EQ(won["statics"]["Preferences.LevelUnlock"], 2);
    EXPECT_EQ(snapshot_behaviour(won, "Game manager", "Manager")["enemyCastleStrength"], 0.0);
    // Not before the first wave came, which the tutorial holds back.
    const std::string details = snapshot_behaviour(won, "Details", "UiLabel")["text"];
    EXPECT_EQ(details.find("Enemies killed: 0\n"), std::string::npos) << details;
    // The next level: the loading screen, then the second battle without a tutorial.
    EXPECT_EQ(next["scene"], "LoadingScene");
    EXPECT_EQ(next["statics"]["Preferences.Level"], 1);
    EXPECT_EQ(second["scene"], "GamePlay");
    EXPECT_EQ(snapshot_behaviour(second, "Level manager", "LevelManager")["CurLevel"], 1);
    EXPECT_EQ(snapshot_behaviour(second, "Level manager", "LevelManager")["tutorialRunning"], false);
    EXPECT_EQ(snapshot_behaviour(second, "Level text", "UiLabel")["text"], "Level: 2");
    EXPECT_EQ(second["statics"]["Manager.victory"], false) << "a new battle starts undecided";
    // Paused, then home.
    EXPECT_EQ(home["scene"], "MainMenu");
    for (const auto& s : snaps) EXPECT_EQ(errors(s), 0) << s["log"].dump();
    // Every paid impression of the run, from the splash screen's banner on, is reported as the
    // mediation platform's, in dollars.
    {
        std::ifstream analytics(fs::path(run.options.data_dir) / "analytics.jsonl");
        int impressions = 0;
        for (std::string line; std::getline(analytics, line);) {
            json event = json::parse(line);
            if (event["event"] != "ad_impression") continue;
            ++impressions;
            EXPECT_EQ(event["parameters"][0], json::array({"ad_platform", "AppLovin"})) << line;
            EXPECT_EQ(event["parameters"][5], json::array({"currency", "USD"})) << line;
        }
        EXPECT_GE(impressions, 2);
    }

    // A restart on the same data folder: the progress is read back.
    reset_game_state();
    auto again = run.play(R"({"scene": "LevelSelection", "frame_time": 0.05, "steps": [
        {"at": 0.5, "dump": true}, {"at": 0.6, "quit": true}]})");
    ASSERT_GE(again.size(), 1u);
    EXPECT_EQ(again[0]["statics"]["Preferences.LevelUnlock"], 2);
    EXPECT_EQ(again[0]["statics"]["Preferences.Tutorial"], 1);
    EXPECT_EQ(snapshot_behaviour(again[0], "Level 2", "UiButton")["clickable"], true);
    EXPECT_EQ(snapshot_behaviour(again[0], "Level 3", "UiButton")["clickable"], false);
    reset_game_state();
}

}  // namespace
}  // namespace cs::test
