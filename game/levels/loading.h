#pragma once
// The loading screen before a battle: a rectangle ad for 9 seconds, then the battle scene. A bar
// named "Loading bar" (when the screen has one) fills as the time passes.

#include "engine/core/behaviour.h"

namespace cs {

class Loading : public Behaviour {
public:
    void start() override;
    void update() override;
    Routine LoadLevel();

    float elapsed = 0;  // game time since start-up (run-time, for inspection)
};

}  // namespace cs
