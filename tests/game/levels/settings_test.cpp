#include "game/levels/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_services.h"
#include "engine/input/input.h"
#include "engine/platform/key_value_store.h"
#include "game/levels/preferences.h"
#include "support/scenario_run.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir.path());
    }
    void TearDown() override {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory({});
    }
    void restart() {
        Preferences::drop_instance();
        KeyValueStore::set_device_directory(dir.path());
    }
    testing::TempDir dir;
};

// Volumes and the other settings survive a restart under keys of their own, beside the three
// progress keys, which keep their names and values.
TEST_F(SettingsTest, SavedBesideTheProgressAndReadBackAfterARestart) {
    Settings fresh = Settings::load();
    EXPECT_EQ(fresh.musicVolume, 80);
    EXPECT_EQ(fresh.effectsVolume, 100);
    EXPECT_FALSE(fresh.doubleSpeed);

    Preferences::Instance().LevelUnlock(4);
    Settings s;
    s.musicVolume = 35;
    s.effectsVolume = 0;
    s.doubleSpeed = true;
    s.colourBlind = true;
    s.pauseStopsBattle = true;
    s.save();
    restart();

    Settings back = Settings::load();
    EXPECT_EQ(back.musicVolume, 35);
    EXPECT_EQ(back.effectsVolume, 0);
    EXPECT_TRUE(back.doubleSpeed);
    EXPECT_FALSE(back.showFps);
    EXPECT_TRUE(back.colourBlind);
    EXPECT_TRUE(back.pauseStopsBattle);
    EXPECT_FALSE(fresh.pauseStopsBattle) << "the pause leaves the battle running by default";
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);

    KeyValueStore reader(dir.file(KeyValueStore::kDeviceFileName));
    std::map<std::string, int> keys;
    for (const auto& k : reader.keys()) keys[k] = *reader.get(k);
    EXPECT_EQ(keys, (std::map<std::string, int>{{"level", 0}, {"levelunlock", 4}, {"tutorial", 0}, {"musicvolume", 35},
                                                {"effectsvolume", 0}, {"mute", 0}, {"doublespeed", 1}, {"showfps", 0},
                                                {"colourblind", 1}, {"pausestopsbattle", 1}}));
}

TEST_F(SettingsTest, OutOfRangeVolumesAreClampedAndApplyToTheSoundService) {
    KeyValueStore::device().set_int("musicvolume", 250);
    KeyValueStore::device().set_int("effectsvolume", -3);
    KeyValueStore::device().flush();
    Settings s = Settings::load();
    EXPECT_EQ(s.musicVolume, 100);
    EXPECT_EQ(s.effectsVolume, 0);
    World w;
    s.musicVolume = 50;
    s.apply(w.service<Audio>());
    EXPECT_FLOAT_EQ(w.service<Audio>().music_volume(), 0.5f);
    EXPECT_FLOAT_EQ(w.service<Audio>().effects_volume(), 0.0f);
}

// Mute is the key M's: each press is saved at once under its own key, the three progress keys stay
// as they were, and the next run starts muted.
TEST_F(SettingsTest, MuteIsSavedAsTheKeyChangesItAndAppliedOnTheNextStart) {
    Preferences::Instance().Level(2);
    {
        World w;
        make_engine_services(w);
        Settings::load().apply(w.service<Audio>());
        Settings::keep_mute_saved(w.service<Audio>());
        EXPECT_FALSE(w.service<Audio>().muted());
        w.service<Input>().key_down("m");
        w.step(0.02f);
        ASSERT_TRUE(w.service<Audio>().muted());
    }
    restart();
    Settings back = Settings::load();
    EXPECT_TRUE(back.mute);
    World next;
    make_engine_services(next);
    back.apply(next.service<Audio>());
    EXPECT_TRUE(next.service<Audio>().muted()) << "applied on start";
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_EQ(KeyValueStore::device().get("level"), std::optional<int>(2));

    Settings::keep_mute_saved(next.service<Audio>());
    next.service<Input>().key_down("m");
    next.step(0.02f);
    restart();
    EXPECT_FALSE(Settings::load().mute) << "and unmuting is saved as well";
}

// The address last joined is a text beside the settings; what the file holds is outside input, so
// a saved text that is no address (or too long for the field) is left out with one line.
TEST_F(SettingsTest, TheAddressLastJoinedIsSavedAndABadSavedOneIsLeftOutWithOneLine) {
    Preferences::Instance().LevelUnlock(3);
    Settings::remember_join_address("192.168.1.20:27650");
    restart();
    EXPECT_EQ(Settings::load().lastJoinAddress, "192.168.1.20:27650");
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 3);

    const char* bad[] = {"not an address", "10.0.0.1:99999", "[::1", "a\n:1",
                         "host-with-a-very-long-name-that-does-not-fit-the-field-of-the-menu.example"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        KeyValueStore::device().set_text("lastjoinaddress", text);
        KeyValueStore::device().flush();
        Log::clear();
        Settings s = Settings::load();
        EXPECT_EQ(s.lastJoinAddress, "");
        int errors = 0;
        for (const auto& l : Log::lines()) errors += l.level == LogLevel::error;
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(s.musicVolume, 80) << "the other settings load as ever";
    }
}

// The settings screen of the main menu, played as a player would: open it, turn the music down
// twice, switch x2 on, close it; the values show on the screen and are saved at once.
TEST(SettingsScreenScenario, ChangesShowAndAreSavedAtOnce) {
    test::ScenarioRun run;
    auto snaps = run.play(test::ScenarioRun::script("MainMenu", 0.02f, 1280, 720, R"(
        {"at": 0.1, "dump": true},
        {"at": 0.2, "click": "Settings button"},
        {"at": 0.4, "click": "Music down"},
        {"at": 0.6, "click": "Music down"},
        {"at": 0.8, "click": "Speed switch"},
        {"at": 1.0, "dump": true},
        {"at": 1.2, "click": "Settings close"},
        {"at": 1.4, "dump": true},
        {"at": 1.5, "quit": true})"));
    ASSERT_EQ(snaps.size(), 4u);
    EXPECT_EQ(test::snapshot_object(snaps[0], "Settings panel")["shown"], false);
    EXPECT_EQ(test::snapshot_object(snaps[1], "Settings panel")["shown"], true);
    EXPECT_EQ(test::snapshot_behaviour(snaps[1], "Music value", "UiLabel")["text"], "60 %");
    EXPECT_EQ(test::snapshot_behaviour(snaps[1], "Speed value", "UiLabel")["text"], "×2");
    EXPECT_EQ(test::snapshot_object(snaps[2], "Settings panel")["shown"], false);
    EXPECT_NEAR(snaps[1]["audio"]["music_volume"].get<double>(), 0.6, 1e-6) << "the volume takes effect at once";
    KeyValueStore reader((std::filesystem::path(run.options.data_dir) / KeyValueStore::kDeviceFileName).string());
    EXPECT_EQ(reader.get("musicvolume"), std::optional<int>(60));
    EXPECT_EQ(reader.get("doublespeed"), std::optional<int>(1));
}

// The settings screen saves every setting on each change: a mute made with the key since the
// screen was opened is kept, not overwritten with what the screen read.
TEST(SettingsScreenScenario, AChangeOnTheScreenKeepsTheMuteOfTheKey) {
    test::ScenarioRun run;
    run.play(test::ScenarioRun::script("MainMenu", 0.02f, 1280, 720, R"(
        {"at": 0.2, "click": "Settings button"},
        {"at": 0.4, "key_down": "m"}, {"at": 0.42, "key_up": "m"},
        {"at": 0.6, "click": "Music down"},
        {"at": 0.8, "quit": true})"));
    KeyValueStore reader((std::filesystem::path(run.options.data_dir) / KeyValueStore::kDeviceFileName).string());
    EXPECT_EQ(reader.get("mute"), std::optional<int>(1));
    EXPECT_EQ(reader.get("musicvolume"), std::optional<int>(70));
}

// The pause both ways, played from the menu: the setting chosen on the settings screen (or left
// at its default), then a battle at x2 paused with its button and resumed. By default the battle
// runs on under the pause panel; with "Pause stops the battle" its time stands still there, and
// the resume gives back the x2 it had.
TEST(SettingsScreenScenario, PauseStopsTheBattleOnlyWhenChosen) {
    for (bool stops : {false, true}) {
        SCOPED_TRACE(stops ? "pause stops the battle" : "the default pause");
        test::ScenarioRun run;
        const std::string choose = stops ? R"({"at": 0.3, "click": "Pause switch"},)" : "";
        auto snaps = run.play(test::ScenarioRun::script("MainMenu", 0.02f, 1280, 720, R"(
            {"at": 0.1, "click": "Settings button"},)" + choose + R"(
            {"at": 0.4, "dump": true},
            {"at": 0.5, "click": "Settings close"},
            {"at": 0.6, "set": {"static": "Preferences.Tutorial", "value": 1}},
            {"at": 0.7, "load_scene": "GamePlay"},
            {"at": 2.0, "click": "Speed button"},
            {"at": 3.0, "click": "Pause button"},
            {"at": 5.0, "dump": true},
            {"at": 7.0, "dump": true},
            {"at": 7.1, "click": "Resume button"},
            {"at": 7.5, "dump": true},
            {"at": 7.6, "quit": true})"));
        ASSERT_GE(snaps.size(), 4u);
        EXPECT_EQ(test::snapshot_behaviour(snaps[0], "Pause value", "UiLabel")["text"], stops ? "On" : "Off");
        KeyValueStore reader((std::filesystem::path(run.options.data_dir) / KeyValueStore::kDeviceFileName).string());
        EXPECT_EQ(reader.get("pausestopsbattle").value_or(0), stops ? 1 : 0);

        EXPECT_EQ(test::snapshot_object(snaps[1], "Pause panel")["shown"], true);
        const double under_panel = test::snapshot_behaviour(snaps[2], "Game manager", "Manager")["time"].get<double>() -
                                   test::snapshot_behaviour(snaps[1], "Game manager", "Manager")["time"].get<double>();
        if (stops) {
            EXPECT_EQ(under_panel, 0) << "no battle time passes under the panel";
            EXPECT_EQ(snaps[2]["time_scale"], 0);
        } else {
            EXPECT_NEAR(under_panel, 4, 0.1) << "two seconds at x2";
        }
        EXPECT_EQ(snaps[3]["time_scale"], 2) << "the battle goes on at x2";
    }
}

// The battle's sound: the key M and the sound button both switch it, each switch says so for a
// moment, and the button's image shows the state; the mute is saved either way.
TEST(SettingsScreenScenario, TheSoundSwitchesByKeyOrButtonAndSaysSo) {
    test::ScenarioRun run;
    auto snaps = run.play(test::ScenarioRun::script("GamePlay", 0.02f, 1280, 720, R"(
        {"at": 0.2, "set": {"static": "Preferences.Tutorial", "value": 1}},
        {"at": 0.3, "dump": true},
        {"at": 0.5, "key": "m"},
        {"at": 0.7, "dump": true},
        {"at": 2.5, "dump": true},
        {"at": 2.6, "click": "Sound button"},
        {"at": 2.8, "dump": true},
        {"at": 2.9, "quit": true})"));
    ASSERT_GE(snaps.size(), 4u);
    struct Want {
        bool notice;
        const char* text;
        const char* sprite;
    };
    const Want want[] = {{false, "", "sound_on"},
                         {true, "Sound off (M to switch)", "sound_off"},
                         {false, nullptr, "sound_off"},
                         {true, "Sound on", "sound_on"}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(test::snapshot_object(snaps[i], "sound notice")["shown"], want[i].notice);
        if (want[i].text) {
            EXPECT_EQ(test::snapshot_behaviour(snaps[i], "sound notice", "UiLabel")["text"], want[i].text);
        }
        EXPECT_EQ(test::snapshot_behaviour(snaps[i], "Sound button", "UiImage")["sprite"], want[i].sprite);
    }
    KeyValueStore reader((std::filesystem::path(run.options.data_dir) / KeyValueStore::kDeviceFileName).string());
    EXPECT_EQ(reader.get("mute"), std::optional<int>(0));
}

}  // namespace
}  // namespace cs
