#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/data.h"
#include "engine/input/input.h"

namespace cs {

namespace {
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void Audio::play(const std::string& sound) {
    if (sound.empty()) return;
    ++effects_played_;
    last_effect_ = sound;
    if (!muted_ && effects_volume_ > 0) start_effect(sound);
}

void Audio::play_music(const std::string& track) {
    if (track == music_) return;
    music_ = track;
    start_music(track);
}

void Audio::set_music_volume(float v) {
    music_volume_ = unit(v);
    apply_volumes();
}

void Audio::set_effects_volume(float v) {
    effects_volume_ = unit(v);
    apply_volumes();
}

void Audio::set_muted(bool on) {
    muted_ = on;
    apply_volumes();
}

void Audio::begin_frame() {
    if (const Input* in = world_.find_service<Input>(); in && in->key_pressed("m")) toggle_mute();
}

void Audio::snapshot(Data& out) const {
    Data j;
    j["music_volume"] = music_volume_;
    j["effects_volume"] = effects_volume_;
    j["muted"] = muted_;
    j["music"] = music_;
    j["effects_played"] = effects_played_;
    j["last_effect"] = last_effect_;
    j["device"] = has_device();
    out["audio"] = std::move(j);
}

}  // namespace cs
