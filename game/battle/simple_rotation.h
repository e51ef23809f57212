#pragma once
// Turns its object about its own up axis by -speed degrees per second of game time.

#include "engine/core/behaviour.h"

namespace cs {

class SimpleRotation : public Behaviour {
public:
    float speed = 0;
    void update() override;
};

}  // namespace cs
