#pragma once
// A fighting unit of the single-player battle: finds the nearest enemy unit within reach, walks to
// it and drains its hit points, or else marches on the nearest enemy castle piece and batters it.
// The player's units can be selected and sent to a point of the battle ground; wizards stop now
// and then to summon skeletons.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/core/summary.h"
#include "game/shared/known_tag.h"
#include "game/shared/sword_blows.h"
#include "game/shared/target_hold.h"

namespace cs {

class NavAgent;
class Animator;
class ParticleEffect;

class Character : public Behaviour {
public:
    // The fields every frame's update reads come first, side by side, so that a unit's update
    // touches few cache lines (a battle has thousands of units); the rest follow.

    // ---- settings (from the unit's template) ----
    float lives = 0;
    float damage = 0;                  // per second of game time
    float minAttackDistance = 0;       // engagement radius (strict)
    float castleStoppingDistance = 0;  // batters once within this plus the castle's size
    bool selected = false;
    bool wizard = false;

    // ---- run-time state (registered for inspection) ----
    bool goingToClickedPos = false;
    bool wizardSpawns = false;
    float startLives = 0;
    ObjectRef currentTarget;
    ObjectRef castle;
    Vec3 castleAttackPosition;

private:
    // What the selection marker was last set to, and the world's shown version after that.
    bool marker_shown_ = false;
    // Whether the object carries an archer, worked out again after the world's objects or
    // components change.
    bool has_archer_ = false;
    uint32_t knight_tag_ = 0;
    SwordBlows blows_;  // the clash of a melee unit's swings
    NavAgent* agent = nullptr;
    uint64_t marker_checked_at_ = 0;
    uint64_t archer_known_at_ = 0;
    std::vector<Animator*> animators;
    Ref<ParticleEffect> dustEffect;
    TargetHold target_hold_;

public:
    std::string attackTag;

private:
    KnownTag attack_tag_;  // the number of attackTag
    ObjectRef health;

public:
    // ---- settings read now and then ----
    std::string attackCastleTag;
    Template dieParticles;
    Ref<ParticleEffect> spawnEffect;
    Template skeleton;
    int skeletonAmount = 0;
    float newSkeletonsWaitTime = 0;

    // ---- run-time state read now and then ----
    float defaultStoppingDistance = 0;
    Vec3 targetPosition;

    void start() override;
    void update() override;
    std::string validate() const override;

    void findClosestCastle();
    void findCurrentTarget();
    void checkForClickedPosition();
    Routine spawnSkeletons();
    void spawnSkeleton();

private:
    void move_and_fight();
    void die();
    void dust();
    void set_attacking(bool on);
    bool first_attacking() const;
    bool carries_archer();
    void show_selection();

    ObjectRef healthbar;
    ObjectRef selectedObject;
};

}  // namespace cs
