#pragma once
// The player's settings: music and effects volumes (percent), mute (the key M), the ×2 game speed
// as the battle's default, the frame-rate display, and colour-blind-safe side colours. Saved in
// the device's key-value store beside the progress, under keys of their own; each change is
// written at once.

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

    // The saved settings (defaults for missing keys; out-of-range values are clamped).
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
