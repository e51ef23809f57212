#pragma once
// The player's settings: music and effects volumes (percent), mute (the key M), the ×2 game speed
// as the battle's default, the frame-rate display, colour-blind-safe side colours, whether the
// pause stops the battle, and the address
// of the network game last joined. Saved in the device's key-value store beside the progress,
// under keys of their own; each change is written at once.

#include <cstdint>
#include <string>

namespace cs {

class Audio;
class KeyValueStore;

struct Settings {
    int musicVolume = 80;    // 0..100
    int effectsVolume = 100; // 0..100
    bool mute = false;
    bool doubleSpeed = false;
    bool showFps = false;
    bool colourBlind = false;
    bool pauseStopsBattle = false;  // the pause panel stops the battle's time while it is up
    std::string lastJoinAddress;  // "host[:port]"; empty before the first join

    // A saved address is used only when it is an address and at most this long (the file is
    // outside input: anything else is left out with one line).
    static constexpr size_t kMaxJoinAddressLength = 64;
    // Saves the address last joined, keeping the other settings as saved.
    static void remember_join_address(const std::string& address);
    // The token a host gave this device when it joined `address` (0: none). A game started
    // again on the same device takes its place back with it.
    static uint64_t join_token(const std::string& address);
    static void remember_join_token(const std::string& address, uint64_t token);

    // The saved settings (defaults for missing keys; out-of-range values are clamped, and a saved
    // address that is not one is left out).
    static Settings load();
    static Settings load(const KeyValueStore& store);
    // Writes every key and commits.
    void save() const;
    void save(KeyValueStore& store) const;

    // Sets the sound service's volumes and mute.
    void apply(Audio& audio) const;
    // From now on every change of the sound service's mute is saved at once (in the device's
    // store), whoever makes it.
    static void keep_mute_saved(Audio& audio);
};

}  // namespace cs
