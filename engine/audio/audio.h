#pragma once
// The sound service: effects by name, one music loop at a time, the two volumes and mute. This
// base class is the silent one of headless runs and tests: it plays nothing and needs no audio
// device, but keeps what was asked of it (for dumps and tests). The device version plays the
// same requests through the sound card.
//
// Sounds are named after their files: "<sound dir>/<name>.wav". Volumes are 0..1.

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/core/world.h"

namespace cs {

// A bound on how many of one effect sound at once, for effects many units make together: at most
// `voices` of it started within any `seconds` of real time (about its length); the others are
// dropped. No voices: no bound.
struct VoiceCap {
    int voices = 0;
    float seconds = 0;
};

class Audio : public Service {
public:
    explicit Audio(World& world) : world_(world) {}

    // Plays an effect once; unknown names are one error line each (once per name on a device).
    void play(const std::string& sound);
    // The same within a cap on the effect's voices; false when the cap drops it.
    bool play(const std::string& sound, VoiceCap cap);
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
    // Told of every change of mute (the key M, or set_muted with the other value), to save it.
    void on_mute_changed(std::function<void(bool)> listener) { mute_listener_ = std::move(listener); }

    // Whether sound reaches a device (false for this silent service).
    virtual bool has_device() const { return false; }

    // What was asked: effects played so far (each by name), those a cap dropped, the last effect
    // and the music track. Effects asked for while muted count as played.
    int effects_played() const { return effects_played_; }
    int played(const std::string& sound) const;
    const std::map<std::string, int>& played_by_name() const { return played_; }
    int effects_dropped() const { return effects_dropped_; }
    const std::string& last_effect() const { return last_effect_; }
    const std::string& music() const { return music_; }

    // The key "m" mutes and unmutes.
    void begin_frame() override;
    // Volumes, mute, music and the counts of effects under "audio".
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
    int effects_dropped_ = 0;
    std::map<std::string, int> played_;
    std::map<std::string, std::deque<double>> started_;  // real times of capped effects' recent starts
    std::function<void(bool)> mute_listener_;
    std::string last_effect_, music_;
};

}  // namespace cs
