// The level set-up on the content's battle scene: the castle layout and numbers by level, the
// titles and the level-start event, the one-time tutorial, start coins and rewarded gold.

#include "game/levels/level_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/snapshot.h"
#include "game/battle/castle.h"
#include "game/battle/character_manager.h"
#include "game/battle/enemy_spawner.h"
#include "game/battle/manager.h"
#include "game/services/max_mediation.h"
#include "support/game_world.h"
#include "support/battle_content.h"

namespace cs::test {
namespace {

class LevelSetUp : public GameWorldTest {
protected:
    LevelManager& lm() { return *LevelManager::Instance; }
    // Positions in EnemyCastle of the pieces standing now.
    std::vector<int> standing() {
        std::vector<int> out;
        for (size_t i = 0; i < lm().EnemyCastle.size(); ++i)
            if (lm().EnemyCastle[i]->shown()) out.push_back(static_cast<int>(i));
        return out;
    }
    bool spawner_on() { return EnemySpawner::Instance.exists() && EnemySpawner::Instance->enabled(); }
};

TEST_F(LevelSetUp, TheEnemyCastleGrowsWithTheLevelAndEveryPieceGetsTheLevelsHitPoints) {
    struct Case {
        int stored;           // saved level index
        int played;           // the level index the battle is set up for
        std::vector<int> shown;  // EnemyCastle positions standing, in call order sorted
        bool logs;            // a line says the stored level is not in the table
    };
    std::vector<int> all(17);
    for (int i = 0; i < 17; ++i) all[static_cast<size_t>(i)] = i;
    const Case cases[] = {
        {0, 0, {3, 4, 5, 6}, false},
        {4, 4, {3, 4, 5, 6, 7, 8}, false},
        {19, 19, all, false},
        {20, 19, all, true},   // the level after the last one
        {-3, 19, all, true},   // a damaged save
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored level " + std::to_string(c.stored));
        make_world();
        Log::clear();
        battle(c.stored);
        EXPECT_EQ(lm().CurLevel, c.played);
        EXPECT_EQ(Preferences::Instance().Level(), c.played) << "the save follows the level played";
        EXPECT_EQ(Log::count("no level with index"), c.logs ? 1 : 0);
        EXPECT_EQ(standing(), c.shown);
        const auto numbers = level_numbers(c.played);
        // Hidden pieces get the hit points too, but only standing ones count.
        for (const ObjectRef& p : lm().EnemyCastle)
            EXPECT_FLOAT_EQ(p->get_component<Castle>()->lives, numbers["EnemyLives"].get<float>());
        for (const ObjectRef& p : lm().PlayerCastle)
            EXPECT_FLOAT_EQ(p->get_component<Castle>()->lives, numbers["PlayerLives"].get<float>());
        const Manager* m = world().find_first<Manager>();
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->enemyCastleStrengthStart, numbers["EnemyLives"].get<float>() * static_cast<float>(c.shown.size()));
        EXPECT_GT(m->enemyCastleStrengthStart, 0) << "never a battle won before it begins";
        // The waves' numbers are the level's.
        EXPECT_EQ(EnemySpawner::Instance->startEnemyCount, numbers["startEnemyCount"].get<int>());
        EXPECT_FLOAT_EQ(EnemySpawner::Instance->spawnWait, numbers["spawnWait"].get<float>());
        EXPECT_EQ(EnemySpawner::Instance->waveWait, numbers["waveWait"].get<int>());
    }
}

TEST_F(LevelSetUp, TheLevelTableIsCalledSpecificationsInTheSceneAndTheDump) {
    battle(0, 1);
    const nlohmann::json manager = object_json(*named("Level manager"));
    const nlohmann::json* fields = nullptr;
    for (const auto& b : manager["behaviours"])
        if (b["type"] == "LevelManager") fields = &b;
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)["specifications"].size(), static_cast<size_t>(lm().level_count()));
    EXPECT_FALSE(fields->contains("levelTable"));

    // The scene with its table under another name is bad content: nothing is read from it.
    std::ifstream in(std::filesystem::path(CS_CONTENT_DIR) / "scenes" / "GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string scene = text.str();
    const size_t at = scene.find("\"specifications\"");
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, std::string("\"specifications\"").size(), "\"levelTable\"");
    make_world();
    Log::clear();
    EXPECT_FALSE(content_.load_scene_text(world(), scene, "scenes/GamePlay.json"));
    ASSERT_FALSE(Log::lines().empty());
    EXPECT_NE(Log::lines().back().text.find("levelTable"), std::string::npos) << Log::lines().back().text;
}

TEST_F(LevelSetUp, TitlesStartCoinsAndTheLevelStartEvent) {
    battle(4);
    EXPECT_EQ(text_of("Level text"), "Level: 5");
    EXPECT_EQ(lm().MissionTitle->text, "Level 5");
    // The army command's start gold and the level's start coins.
    EXPECT_EQ(CharacterManager::Instance->gold, level_start_gold(4));
    const auto& ev = events();
    EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [](const auto& e) { return e.name == "level_4_start"; }));
    EXPECT_TRUE(spawner_on()) << "no tutorial after the first level";
    EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
}

TEST_F(LevelSetUp, TheTutorialShowsNineHintsAtATenthOfTheSpeedAndTheWavesFollowIt) {
    battle(0, 0);
    // The flag is saved before the tutorial runs: a restart reads it back.
    EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
    {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir_.path());
        EXPECT_EQ(Preferences::Instance().Tutorial(), 1);
    }
    const std::string hints[] = {"Pinch hint", "Camera hint",   "Deploy switch hint", "Unit buttons hint", "Tap ground hint",
                                 "Bomb hint",  "Strength hint", "Gold hint",          "Minimap hint"};
    EXPECT_FALSE(spawner_on());
    // Frames of 0.05 s of real time; record when each hint appears and goes, in game time.
    std::vector<double> appeared(9, -1), gone(9, -1), real_shown(9, 0);
    int enemies_during = 0;
    double spawner_at = -1;
    while (world().time().time < 40 && world().time().real < 120) {
        world().step(0.05f);
        const double t = world().time().time;
        for (int i = 0; i < 9; ++i) {
            bool on = named(hints[i])->shown();
            if (on) {
                EXPECT_FLOAT_EQ(world().time_scale(), 0.1f) << hints[i];
                real_shown[static_cast<size_t>(i)] += 0.05;
            }
            if (on && appeared[static_cast<size_t>(i)] < 0) appeared[static_cast<size_t>(i)] = t;
            if (!on && appeared[static_cast<size_t>(i)] >= 0 && gone[static_cast<size_t>(i)] < 0) gone[static_cast<size_t>(i)] = t;
        }
        if (spawner_at < 0 && spawner_on()) spawner_at = t;
        if (spawner_at < 0) enemies_during += static_cast<int>(world().find_all_with_tag("Enemy").size());
    }
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(hints[i]);
        // One second into its three-second turn, for three seconds of real time.
        EXPECT_NEAR(appeared[static_cast<size_t>(i)], 3.0 * i + 1.0, 0.06);
        EXPECT_NEAR(gone[static_cast<size_t>(i)], 3.0 * i + 1.3, 0.06);
        EXPECT_NEAR(real_shown[static_cast<size_t>(i)], 3.0, 0.11);
    }
    EXPECT_NEAR(spawner_at, 27.0, 0.06);
    EXPECT_EQ(enemies_during, 0) << "no enemy before the tutorial ends";
    EXPECT_FLOAT_EQ(world().time_scale(), 1);

    // The second play of the first level starts its waves at once.
    make_world();
    battle(0, Preferences::Instance().Tutorial());
    EXPECT_TRUE(spawner_on());
    EXPECT_FALSE(lm().tutorialRunning);
}

// On a first play the tutorial holds the waves back for its 27 seconds: the first level's enemy
// castle must stand until the first wave is met, even against the strongest opening the start
// gold buys (five knights, deployed at once as far forward as the player may).
TEST_F(LevelSetUp, TheFirstLevelMeetsItsFirstWaveBeforeItCanBeWon) {
    battle(0, 0);
    ASSERT_EQ(level_start_gold(0) / 50, 5) << "the start gold buys five knights";
    for (float x : {-8.f, -4.f, 0.f, 4.f, 8.f})
        ASSERT_TRUE(world().spawn(world().find_template("Knight"), {x, 0, 14}, Quat::identity()));
    ASSERT_TRUE(run_until([] { return Manager::victory || Manager::gameOver; }, 300));
    EXPECT_TRUE(Manager::victory) << "five knights win the first level";
    EXPECT_GE(Manager::enemiesKilled, 1) << "won before an enemy was met";
}

TEST_F(LevelSetUp, TheSecondLevelWithTheTutorialNeverStartedSkipsIt) {
    battle(1, 0);
    EXPECT_TRUE(spawner_on());
    EXPECT_EQ(Preferences::Instance().Tutorial(), 0);
}

TEST_F(LevelSetUp, TwoEarnedRewardsAddTwoHundredGoldAndTheFirstHideEndsBothNotices) {
    battle(2);
    // The rewarded ad loads once the network is ready; the button shows when one is.
    ASSERT_TRUE(run_until([&] { return ads().is_ready(AdFormat::rewarded, "rewarded-main"); }, 5));
    lm().checkforRewardedVideo();
    EXPECT_TRUE(shown("Rewarded video button"));
    const int before = CharacterManager::Instance->gold;

    world().service<UiEvents>().click_object("Rewarded video button");
    // A headless card closes itself once watched: the reward comes with its closing.
    ASSERT_TRUE(run_until([&] { return CharacterManager::Instance->gold >= before + 100; }, 10));
    const double first = world().time().time;
    EXPECT_TRUE(shown("Coins added notice"));
    // The next ad loads; one more reward 1.5 s after the first.
    ASSERT_TRUE(run_until([&] { return ads().is_ready(AdFormat::rewarded, "rewarded-main"); }, 5));
    lm().checkforRewardedVideo();
    EXPECT_TRUE(shown("Rewarded video button"));
    frames(1);
    // The second is granted directly through the ad service's notification, 1.5 s after the first.
    ASSERT_TRUE(run_until([&] { return world().time().time >= first + 1.5; }, 5));
    MaxMediation::OnRewardedVideoCompletedEvent.raise();
    EXPECT_EQ(CharacterManager::Instance->gold, before + 200);
    EXPECT_TRUE(shown("Coins added notice"));
    // The first reward's hide, 3 s after it, hides the second one's notice too.
    ASSERT_TRUE(run_until([&] { return !shown("Coins added notice"); }, 5));
    EXPECT_NEAR(world().time().time, first + 3.0, 0.06);
}

TEST_F(LevelSetUp, WithoutAReadyAdTheRewardButtonHidesAndPlayingDoesNothing) {
    battle(2);
    ads().settings().fill = false;
    frames(2);
    lm().checkforRewardedVideo();
    EXPECT_FALSE(named("Rewarded video button")->shown());
    const int before = CharacterManager::Instance->gold;
    lm().PlayRewardedVideo();
    frames(80);
    EXPECT_EQ(CharacterManager::Instance->gold, before);
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

class LevelBattleEnd : public GameWorldTest {
protected:
    void fell_enemy_castle() {
        for (const ObjectRef& p : LevelManager::Instance->EnemyCastle) p->get_component<Castle>()->lives = 0;
    }
    void click(const std::string& name) {
        ASSERT_TRUE(world().service<UiEvents>().click_object(name)) << name;
        frames(2);
    }
};

TEST_F(LevelBattleEnd, AfterTheLastLevelTheVictoryPanelOffersReplayAndHome) {
    for (int level : {18, 19}) {
        SCOPED_TRACE(level);
        make_world();
        battle(level);
        fell_enemy_castle();
        ASSERT_TRUE(run_until([&] { return shown("Victory panel"); }, 5));
        EXPECT_EQ(shown("Next level button"), level < 19);
        EXPECT_TRUE(shown("Victory replay button"));
        EXPECT_TRUE(shown("Victory home button"));
    }
    click("Victory home button");
    EXPECT_EQ(world().scene_name(), "MainMenu");
}

TEST_F(LevelBattleEnd, SurrenderFromThePausePanelShowsTheDefeatPanelWhoseButtonsWork) {
    battle(3);
    click("Pause button");
    ASSERT_TRUE(run_until([&] { return shown("Surrender button"); }, 3));
    click("Surrender button");
    EXPECT_EQ(world().time_scale(), 0);
    ASSERT_TRUE(run_until([&] { return shown("Game over panel"); }, 4));
    EXPECT_NE(world().find("Panels/Game over panel/Details")->get_component<UiLabel>()->text.find("Level 4"), std::string::npos);
    click("Defeat replay button");
    EXPECT_EQ(world().scene_name(), "LoadingScene");
    EXPECT_EQ(Preferences::Instance().Level(), 3);
    frames(1);
    EXPECT_EQ(world().time_scale(), 1) << "the loading screen restores the time scale";
}

}  // namespace
}  // namespace cs::test
