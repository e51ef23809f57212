#pragma once
// The screen fader: a full-screen overlay image driven by two animator flags on its own object.
// "FadeIN" brings the overlay in, "FadeOut" takes it away again; the animator's states
// ("Fade in", "Fade out", anything else is clear) and their progress give the overlay's opacity.
// The animator runs on real time, so a fade also plays while the game stands still.

#include "engine/core/behaviour.h"

namespace cs {

class Fader : public Behaviour {
public:
    void FadeIn();
    void FadeOut();

    void awake() override;
    void late_update() override;

    float alpha = 0;  // the overlay's opacity now (run-time, for inspection)

private:
    void apply();
};

}  // namespace cs
