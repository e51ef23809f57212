#pragma once
// The shooting of a two-player archer: shots timed to the attack animation, an arrow spawned at
// the bow and launched after the frame's work on a ballistic path to the unit's target (or its
// castle), read from the CharacterMultiplayer beside it.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace cs {

class Animator;

class ArcherMultiplayer : public Behaviour {
public:
    Template arrow;
    ObjectRef arrowSpawner;
    ObjectRef animationArrow;

    void start() override;
    void update() override;
    void late_update() override;
    Routine shoot();
    std::string validate() const override;

    // Spawns the arrow at the bow with `rotation`.
    void CmdShoot(Quat rotation);
    void RpcAssignArrow(const ObjectRef& a) { newArrow = a; }

    // Run-time state, registered for inspection.
    bool shooting = false;
    bool addArrowForce = false;
    ObjectRef newArrow;
    float shootingForce = 0;

private:
    Animator* animator = nullptr;
};

}  // namespace cs
