#pragma once
// The settings screen of the main menu: music and effects volume, the battle's x2 speed as
// default, the frame-rate display, colour-blind-safe side colours and whether the pause stops
// the battle. A panel shown over the
// menu; every change is saved at once and the volumes take effect at once.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "game/levels/settings.h"

namespace cs {

class SettingsScreen : public Behaviour {
public:
    // ---- settings ----
    ObjectRef panel;       // the panel, hidden until opened
    int volumeStep = 10;   // percent per press
    std::string onText;    // "On"
    std::string offText;   // "Off"

    void start() override;

    void Open();
    void Close();
    void MusicUp() { change_volume(settings.musicVolume, volumeStep); }
    void MusicDown() { change_volume(settings.musicVolume, -volumeStep); }
    void EffectsUp() { change_volume(settings.effectsVolume, volumeStep); }
    void EffectsDown() { change_volume(settings.effectsVolume, -volumeStep); }
    void ToggleDoubleSpeed() { toggle(settings.doubleSpeed); }
    void ToggleShowFps() { toggle(settings.showFps); }
    void ToggleColourBlind() { toggle(settings.colourBlind); }
    void TogglePauseStopsBattle() { toggle(settings.pauseStopsBattle); }

    // ---- run-time state ----
    Settings settings;

private:
    void change_volume(int& volume, int by);
    void toggle(bool& flag);
    void changed();
    void show_values();
};

}  // namespace cs
