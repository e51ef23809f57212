#pragma once
// The battle's x1 / x2 game speed, on the world's time scale. Normal speed is time scale 1;
// while x2 is on, a time scale of 1 becomes the fast one. Any other time scale belongs to
// someone else (the tutorial's slow motion, a stopped battle) and wins while it lasts: the speed
// is taken up again once the time scale is back at 1. Starts from the player's saved default.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class GameSpeed : public Behaviour {
public:
    // ---- settings ----
    float fastScale = 2;       // the time scale of x2
    ObjectRef button;          // the speed button; its label shows the speed
    std::string normalLabel;   // "×1"
    std::string fastLabel;     // "×2"

    void start() override;
    void update() override;

    // Switches between x1 and x2. Bound to the speed button (and the key F).
    void toggleSpeed();

    // ---- run-time state (registered for inspection) ----
    bool doubleSpeed = false;

private:
    void apply();
    bool set_fast_ = false;  // the fast time scale in force is this behaviour's
};

}  // namespace cs
