#pragma once
// The sound's switch on a screen: a button that mutes and unmutes (its image shows which), and a
// short notice whenever the sound is switched, by the button or by the key M, so that a mute is
// never silent about itself. The mute is the sound service's, saved like the other settings.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class SoundControl : public Behaviour {
public:
    // ---- settings ----
    ObjectRef button;          // its image shows onSprite or offSprite
    ObjectRef notice;          // a label shown for `seconds` after each switch
    std::string onSprite, offSprite;
    std::string onText;        // "Sound on"
    std::string offText;       // "Sound off (M)"
    float seconds = 1.5f;      // real seconds

    void start() override;
    void update() override;

    // Mutes or unmutes. Bound to the button.
    void toggleSound();

    // ---- run-time state ----
    bool wasMuted = false;

private:
    void show_state(bool muted);
    Routine show_notice(std::string text);
    int notices_ = 0;
};

}  // namespace cs
