#pragma once
// What the archers of both battles share: shots timed to the attack animation, the arrow in the
// hand for the middle of the loop, an arrow spawned at the bow, and its launch after the frame's
// work on a ballistic path to the unit's target (or castle). `archer` (single-player) and
// ArcherMultiplayer derive from it and say which unit they ride on and what a new arrow carries.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"

namespace cs {

class Animator;

class ArcherCore : public Behaviour {
public:
    Template arrow;
    ObjectRef arrowSpawner;
    ObjectRef animationArrow;

    void start() override;
    void update() override;
    void late_update() override;
    Routine shoot();

    // Run-time state, registered for inspection.
    bool shooting = false;
    bool addArrowForce = false;
    ObjectRef newArrow;
    float shootingForce = 0;

protected:
    // The checks of the arrow template, the animator and the unit behaviour Unit beside the
    // archer (called `unit_name` in the message): a message, or empty.
    template <class Unit>
    std::string validate_on(const char* unit_name) const {
        if (std::string bow = validate_bow(); !bow.empty()) return bow;
        if (!object().template get_component<Unit>()) return std::string("an archer needs a ") + unit_name + " beside it";
        return {};
    }
    // Spawns an arrow at the bow with `rotation`, with its sound; nullptr without bow or arrow.
    SceneObject* spawn_arrow(Quat rotation);
    // One shot leaves the bow.
    virtual void release_arrow() = 0;
    // Where the unit beside aims: its target, or its castle; false without such a unit.
    virtual bool aim_point(Vec3& at) const = 0;
    // aim_point for a unit behaviour of type Unit on the archer's own object.
    template <class Unit>
    bool aim_of(Vec3& at) const {
        const Unit* c = object().template get_component<Unit>();
        if (!c) return false;
        at = c->currentTarget.exists() ? c->currentTarget->position() : c->castleAttackPosition;
        return true;
    }

private:
    std::string validate_bow() const;
    Animator* animator = nullptr;
};

}  // namespace cs
