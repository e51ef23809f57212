/*
 * Keeps the player's settings as separate keys of a key-value store and hands the sound values to
 * the audio service. The forms of load and save without a store pick the device's one and pass it
 * to the forms that do the work. Volumes are clamped on reading and on writing, flags count as on
 * for any number but 0, and a saved address is checked before use. The join token lies outside the
 * struct under its own key, so saving the settings leaves it as it is.
 */
#include "game/levels/settings.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/net/network.h"
#include "engine/platform/key_value_store.h"

namespace cs {

namespace {
constexpr const char* kMusicVolume = "musicvolume";
constexpr const char* kEffectsVolume = "effectsvolume";
constexpr const char* kMute = "mute";
constexpr const char* kDoubleSpeed = "doublespeed";
constexpr const char* kShowFps = "showfps";
constexpr const char* kColourBlind = "colourblind";
constexpr const char* kPauseStopsBattle = "pausestopsbattle";
constexpr const char* kLastJoinAddress = "lastjoinaddress";
constexpr const char* kJoinToken = "jointoken";  // "ADDRESS TOKEN", the token in hex

int percent(int v) { return std::clamp(v, 0, 100); }
}  // namespace

Settings Settings::load() { return load(KeyValueStore::device()); }

Settings Settings::load(const KeyValueStore& s) {
    // d holds the struct's own defaults and gives the fallback for each missing key, so they are
    // stated in one place.
    Settings d, out;
    out.musicVolume = percent(s.get_int(kMusicVolume, d.musicVolume));
    out.effectsVolume = percent(s.get_int(kEffectsVolume, d.effectsVolume));
    out.mute = s.get_int(kMute, d.mute) != 0;
    out.doubleSpeed = s.get_int(kDoubleSpeed, d.doubleSpeed) != 0;
    out.showFps = s.get_int(kShowFps, d.showFps) != 0;
    out.colourBlind = s.get_int(kColourBlind, d.colourBlind) != 0;
    out.pauseStopsBattle = s.get_int(kPauseStopsBattle, d.pauseStopsBattle) != 0;
    if (auto address = s.get_text(kLastJoinAddress); address && !address->empty()) {
        // parsed serves only for the check; the text is kept as it was saved.
        NetAddress parsed;
        std::string why;
        // The length is tested first, so an overlong text is neither parsed nor copied into the
        // log.
        if (address->size() > kMaxJoinAddressLength)
            Log::errorf("saved data: the address last joined is longer than {} characters; left out",
                        kMaxJoinAddressLength);
        else if (!parse_net_address(*address, 1, parsed, why))
            Log::errorf("saved data: the address last joined is not an address ({}); left out", why);
        else
            out.lastJoinAddress = *address;
    }
    return out;
}

void Settings::save() const { save(KeyValueStore::device()); }

void Settings::save(KeyValueStore& s) const {
    s.set_int(kMusicVolume, percent(musicVolume));
    s.set_int(kEffectsVolume, percent(effectsVolume));
    s.set_int(kMute, mute);
    s.set_int(kDoubleSpeed, doubleSpeed);
    s.set_int(kShowFps, showFps);
    s.set_int(kColourBlind, colourBlind);
    s.set_int(kPauseStopsBattle, pauseStopsBattle);
    s.set_text(kLastJoinAddress, lastJoinAddress);
    s.flush();
}

void Settings::remember_join_address(const std::string& address) {
    // Starts from the saved values, so unsaved changes in another Settings object are not written
    // along.
    Settings s = load();
    if (s.lastJoinAddress == address) return;
    s.lastJoinAddress = address;
    s.save();
}

uint64_t Settings::join_token(const std::string& address) {
    auto saved = KeyValueStore::device().get_text(kJoinToken);
    if (!saved) return 0;
    // The hex token has no space, so the last space divides the two: "host:7000 1f" gives the
    // address "host:7000" and the token 31. A token saved for another address counts as none.
    const size_t space = saved->rfind(' ');
    if (space == std::string::npos || saved->substr(0, space) != address) return 0;
    const std::string hex = saved->substr(space + 1);
    uint64_t token = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), token, 16);
    // from_chars stops at the first character that is no hex digit, so "1fz" would pass as 1f
    // without the check of end. A number over 64 bits sets ec.
    if (hex.empty() || ec != std::errc() || end != hex.data() + hex.size()) {
        Log::error("saved data: the network game's token is not a number; left out");
        return 0;
    }
    return token;
}

void Settings::remember_join_token(const std::string& address, uint64_t token) {
    KeyValueStore& s = KeyValueStore::device();
    // One key holds one pair: joining another address replaces the token of the one before.
    s.set_text(kJoinToken, fmt::format("{} {:x}", address, token));
    s.flush();
}

void Settings::apply(Audio& audio) const {
    audio.set_music_volume(static_cast<float>(percent(musicVolume)) / 100.0f);
    audio.set_effects_volume(static_cast<float>(percent(effectsVolume)) / 100.0f);
    audio.set_muted(mute);
}

void Settings::keep_mute_saved(Audio& audio) {
    audio.on_mute_changed([](bool on) {
        KeyValueStore& s = KeyValueStore::device();
        // Writes this key alone, so the other saved settings stay as they are.
        s.set_int(kMute, on);
        s.flush();
    });
}

}  // namespace cs
