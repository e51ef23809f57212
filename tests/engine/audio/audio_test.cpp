#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

// A capped effect sounds at most `voices` times within any `seconds` of real time; the rest are
// dropped and counted, other effects are not touched, and a cap of no voices bounds nothing.
TEST(SilentAudio, ACappedEffectDropsWhatGoesBeyondItsVoices) {
    World w;
    make_engine_services(w);
    Audio& a = w.service<Audio>();
    const VoiceCap cap{3, 0.25f};
    int taken = 0;
    for (int i = 0; i < 5; ++i) taken += a.play("sword_hit", cap);
    EXPECT_EQ(taken, 3);
    a.play("deploy", cap);  // a cap is per effect
    EXPECT_EQ(a.played("deploy"), 1);
    w.step(0.1f);
    EXPECT_FALSE(a.play("sword_hit", cap)) << "the first three still sound";
    w.step(0.2f);  // 0.3 s after them
    EXPECT_TRUE(a.play("sword_hit", cap));
    EXPECT_TRUE(a.play("sword_hit", cap));
    for (int i = 0; i < 10; ++i) a.play("bomb", VoiceCap{});
    EXPECT_EQ(a.played("bomb"), 10) << "no voices: no cap";

    EXPECT_EQ(a.played("sword_hit"), 5);
    EXPECT_EQ(a.effects_dropped(), 3);
    EXPECT_EQ(a.effects_played(), 16);
    EXPECT_EQ(a.played("arrow_hit"), 0);
    Data snap = Data::object();
    a.snapshot(snap);
    EXPECT_EQ(snap["audio"]["played"]["sword_hit"].as_int(), 5);
    EXPECT_EQ(snap["audio"]["effects_dropped"].as_int(), 3);
}

// Whoever changes mute (the key M, or a setter), the listener hears each change once.
TEST(SilentAudio, EachChangeOfMuteIsTold) {
    World w;
    make_engine_services(w);
    Audio& a = w.service<Audio>();
    std::vector<bool> told;
    a.on_mute_changed([&](bool on) { told.push_back(on); });
    a.set_muted(false);  // no change
    a.set_muted(true);
    a.set_muted(true);
    w.service<Input>().key_down("m");
    w.step(0.02f);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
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
