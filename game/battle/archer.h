#pragma once
// The visible shooting of an archer unit: shots timed to the attack animation, an arrow spawned
// at the bow and launched after the frame's work on a ballistic path to the target (or castle).

#include "engine/core/behaviour.h"
#include "engine/core/template.h"

namespace cs {

class Animator;

class archer : public Behaviour {
public:
    Template arrow;
    ObjectRef arrowSpawner;
    ObjectRef animationArrow;

    void start() override;
    void update() override;
    void late_update() override;
    Routine shoot();
    std::string validate() const override;

    // Run-time state, registered for inspection.
    bool shooting = false;
    bool addArrowForce = false;
    ObjectRef newArrow;
    float shootingForce = 0;

private:
    Animator* animator = nullptr;
};

}  // namespace cs
