/*
 * Keeps the record of what sound was asked for and passes each request to the virtual hooks
 * start_effect, start_music and apply_volumes, which do nothing here and are overridden by the
 * device class. The capped play ends in the plain one, so a dropped effect never reaches the
 * played counts. The setters store a value before calling apply_volumes, which takes no arguments
 * and works from the stored fields.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/data.h"
#include "engine/input/input.h"

namespace cs {

namespace {
// A NaN or infinite volume becomes full volume, since clamp would let a NaN through.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void Audio::play(const std::string& sound) {
    if (sound.empty()) return;
    ++effects_played_;
    ++played_[sound];
    last_effect_ = sound;
    // The counts above come first, so an effect asked for while muted or at zero volume is still
    // recorded.
    if (!muted_ && effects_volume_ > 0) start_effect(sound);
}

bool Audio::play(const std::string& sound, VoiceCap cap) {
    if (sound.empty()) return false;
    if (cap.voices > 0) {
        // Start times are appended in order, so the oldest are at the front. With 2 voices in 0.5
        // seconds and starts at 0.0 and 0.2, a request at 0.4 is dropped; at 0.5 the first start
        // leaves and the request passes.
        std::deque<double>& starts = started_[sound];
        const double now = world_.time().real;
        while (!starts.empty() && now - starts.front() >= static_cast<double>(cap.seconds)) starts.pop_front();
        if (starts.size() >= static_cast<size_t>(cap.voices)) {
            ++effects_dropped_;
            return false;
        }
        // Only accepted starts are noted, so dropped requests don't lengthen the wait.
        starts.push_back(now);
    }
    play(sound);
    return true;
}

int Audio::played(const std::string& sound) const {
    auto it = played_.find(sound);
    return it == played_.end() ? 0 : it->second;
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
    // Compared before the assignment; the listener comes last and finds the new state already
    // applied.
    const bool changed = on != muted_;
    muted_ = on;
    apply_volumes();
    if (changed && mute_listener_) mute_listener_(on);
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
    j["effects_dropped"] = effects_dropped_;
    // Made an object at once, so that a dump with nothing played shows an empty object, not null.
    Data by_name = Data::object();
    for (const auto& [name, n] : played_) by_name[name] = n;
    j["played"] = std::move(by_name);
    j["last_effect"] = last_effect_;
    j["device"] = has_device();
    out["audio"] = std::move(j);
}

}  // namespace cs
