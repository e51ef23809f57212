// The content battle played headless for four minutes of game time, checked through its dumps.

#include <gtest/gtest.h>

#include "support/battle_content.h"
#include "game/game_types.h"
#include "support/battle_fixture.h"
#include "support/scenario_run.h"

namespace cs::test {
namespace {

using nlohmann::json;

TEST(ContentBattle, RunsItsCourseForFourMinutes) {
    reset_game_state();
    ScenarioRun run;
    run.options.seed = 3;
    run.options.dump_every = 20;
    // The first level, its tutorial seen, with an army placed in front of the player's castle.
    auto snaps = run.play(R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
        {"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
        {"at": 0, "spawn": {"template": "Knight", "name": "Knight 1", "position": [-6, 0, -26]}},
        {"at": 0, "spawn": {"template": "Knight", "name": "Knight 2", "position": [0, 0, -25]}},
        {"at": 0, "spawn": {"template": "Knight", "name": "Knight 3", "position": [6, 0, -26]}},
        {"at": 0, "spawn": {"template": "Archer", "name": "Archer 1", "position": [-3, 0, -30]}},
        {"at": 0, "spawn": {"template": "Archer", "name": "Archer 2", "position": [3, 0, -30]}},
        {"at": 0, "spawn": {"template": "Wizard", "name": "Wizard 1", "position": [0, 0, -32]}},
        {"at": 240, "quit": true}]})");
    ASSERT_GE(snaps.size(), 12u);

    int last_spawned = 0, last_wave = 0, start_gold = -1;
    float first_player = -1, first_enemy = -1;
    for (const auto& s : snaps) {
        const json spawner = snapshot_behaviour(s, "EnemyManager", "EnemySpawner");
        const json cm = snapshot_behaviour(s, "Manager", "CharacterManager");
        const json report = snapshot_behaviour(s, "Battle report", "BattleReport");
        ASSERT_TRUE(!spawner.empty() && !cm.empty() && !report.empty());
        // Waves arrive and grow: the running wave size rises by one a wave.
        int spawned = spawner["spawned"], wave = spawner["wave"];
        EXPECT_GE(spawned, last_spawned);
        EXPECT_GE(wave, last_wave);
        EXPECT_EQ(spawner["startEnemyCount"].get<int>(), level_numbers(0)["startEnemyCount"].get<int>() + wave);
        last_spawned = spawned;
        last_wave = wave;
        // Every enemy death paid 30 gold, and nothing else changed the purse.
        if (start_gold < 0) start_gold = cm["gold"].get<int>() - 30 * s["statics"]["Manager.enemiesKilled"].get<int>();
        EXPECT_EQ(cm["gold"].get<int>(), start_gold + 30 * s["statics"]["Manager.enemiesKilled"].get<int>());
        // The report sees a death in the frame after it (the unit is removed at the frame's end).
        int lost = report["enemiesLost"], killed = s["statics"]["Manager.enemiesKilled"];
        EXPECT_LE(lost, killed);
        EXPECT_GE(lost, killed - 3);
        // Each fallen piece left its ruin.
        EXPECT_EQ(snapshot_count_named(s, "Player ruin"), report["playerPiecesFallen"].get<int>());
        EXPECT_EQ(snapshot_count_named(s, "Enemy ruin"), report["enemyPiecesFallen"].get<int>());
        if (first_player < 0) {
            first_player = report["playerStrength"];
            first_enemy = report["enemyStrength"];
        }
    }
    const auto& end = snaps.back();
    const json report = snapshot_behaviour(end, "Battle report", "BattleReport");
    EXPECT_EQ(start_gold, level_start_gold(0));
    EXPECT_GE(last_wave, 5) << "several waves in four minutes";
    EXPECT_GT(report["knightsLost"].get<int>(), 0) << "deaths on the player's side";
    EXPECT_GT(report["enemiesLost"].get<int>(), 0) << "deaths on the enemy's side";
    EXPECT_LT(report["playerStrength"].get<float>(), first_player) << "the enemy reached the player's castle";
    EXPECT_LT(report["enemyStrength"].get<float>(), first_enemy) << "the player's units reached the enemy's castle";
    EXPECT_GT(report["playerPiecesFallen"].get<int>() + report["enemyPiecesFallen"].get<int>(), 0);
    reset_game_state();
}

}  // namespace
}  // namespace cs::test
