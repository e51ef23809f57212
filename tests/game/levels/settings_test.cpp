#include "game/levels/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/key_value_store.h"
#include "game/levels/preferences.h"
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
    s.save();
    restart();

    Settings back = Settings::load();
    EXPECT_EQ(back.musicVolume, 35);
    EXPECT_EQ(back.effectsVolume, 0);
    EXPECT_TRUE(back.doubleSpeed);
    EXPECT_FALSE(back.showFps);
    EXPECT_TRUE(back.colourBlind);
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);

    KeyValueStore reader(dir.file(KeyValueStore::kDeviceFileName));
    std::map<std::string, int> keys;
    for (const auto& k : reader.keys()) keys[k] = *reader.get(k);
    EXPECT_EQ(keys, (std::map<std::string, int>{{"level", 0}, {"levelunlock", 4}, {"tutorial", 0}, {"musicvolume", 35},
                                                {"effectsvolume", 0}, {"doublespeed", 1}, {"showfps", 0},
                                                {"colourblind", 1}}));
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

}  // namespace
}  // namespace cs
