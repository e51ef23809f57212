#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/device_audio.h"
#include "engine/audio/music_loop.h"
#include "engine/core/world.h"
#include "engine/engine_services.h"
#include "engine/input/input.h"

namespace cs {
namespace {

// The silent service of headless runs keeps what it was asked and needs no device.
TEST(SilentAudio, KeepsRequestsVolumesAndMuteWithoutADevice) {
    World w;
    make_engine_services(w);
    Audio& a = w.service<Audio>();
    EXPECT_FALSE(a.has_device());
    a.play("deploy");
    a.play("");  // nothing
    a.play("bomb");
    EXPECT_EQ(a.effects_played(), 2);
    EXPECT_EQ(a.last_effect(), "bomb");
    a.play_music("music_battle");
    EXPECT_EQ(a.music(), "music_battle");
    a.set_music_volume(1.7f);
    a.set_effects_volume(-2);
    EXPECT_FLOAT_EQ(a.music_volume(), 1);
    EXPECT_FLOAT_EQ(a.effects_volume(), 0);

    // The key M mutes and unmutes, a frame after it is pressed.
    w.service<Input>().key_down("m");
    w.step(0.02f);
    EXPECT_TRUE(a.muted());
    w.service<Input>().key_up("m");
    w.step(0.02f);
    EXPECT_TRUE(a.muted());
    w.service<Input>().key_down("m");
    w.step(0.02f);
    EXPECT_FALSE(a.muted());

    Data snap = Data::object();
    a.snapshot(snap);
    EXPECT_EQ(snap["audio"]["music"].as_text(), "music_battle");
    EXPECT_EQ(snap["audio"]["effects_played"].as_int(), 2);
}

TEST(SilentAudio, AScenesMusicLoopStartsItsTrack) {
    World w;
    make_engine_services(w);
    w.create("Music")->add_component<MusicLoop>()->track = "music_menu";
    w.step(0.02f);
    EXPECT_EQ(w.service<Audio>().music(), "music_menu");
}

// With no usable audio device, opening one fails with one line and the caller goes on silent.
TEST(DeviceAudio, NoDeviceIsOneLine) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a driver that reaches no device
    World w;
    std::string error;
    auto a = make_device_audio(w, "/nowhere", error);
    if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(a, nullptr);
    EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace cs
