#pragma once
// Removes a short-lived effect object `lifetime` seconds of game time after its start-up.

#include "engine/core/behaviour.h"

namespace cs {

class DeleteParticles : public Behaviour {
public:
    float lifetime = 1.0f;
    void start() override;
};

}  // namespace cs
