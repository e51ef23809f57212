#pragma once
// The sound service: effects by name, one music loop at a time, the two volumes and mute. This
// base class is the silent one of headless runs and tests: it plays nothing and needs no audio
// device, but keeps what was asked of it (for dumps and tests). The device version plays the
// same requests through the sound card.
//
// Sounds are named after their files: "<sound dir>/<name>.wav". Volumes are 0..1.

#include <string>

#include "engine/core/world.h"

namespace cs {

class Audio : public Service {
public:
    explicit Audio(World& world) : world_(world) {}

    // Plays an effect once; unknown names are one error line each (once per name on a device).
    void play(const std::string& sound);
    // Starts a music loop; the same track again goes on without restarting. Empty stops music.
    void play_music(const std::string& track);
    void stop_music() { play_music(""); }

    void set_music_volume(float v);
    void set_effects_volume(float v);
    float music_volume() const { return music_volume_; }
    float effects_volume() const { return effects_volume_; }
    void set_muted(bool on);
    bool muted() const { return muted_; }
    void toggle_mute() { set_muted(!muted_); }

    // Whether sound reaches a device (false for this silent service).
    virtual bool has_device() const { return false; }

    // What was asked: effects played so far, the last effect and the music track.
    int effects_played() const { return effects_played_; }
    const std::string& last_effect() const { return last_effect_; }
    const std::string& music() const { return music_; }

    // The key "m" mutes and unmutes.
    void begin_frame() override;
    // Volumes, mute, music and the count of effects under "audio".
    void snapshot(Data& out) const override;

protected:
    // The device's part of each request; the silent service does nothing.
    virtual void start_effect(const std::string& /*sound*/) {}
    virtual void start_music(const std::string& /*track*/) {}
    virtual void apply_volumes() {}

    float music_volume_ = 1, effects_volume_ = 1;
    bool muted_ = false;

    World& world_;

private:
    int effects_played_ = 0;
    std::string last_effect_, music_;
};

}  // namespace cs
