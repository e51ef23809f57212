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
    // ---- settings (from the unit's template) ----
    float lives = 0;
    float damage = 0;                  // per second of game time
    float minAttackDistance = 0;       // engagement radius (strict)
    float castleStoppingDistance = 0;  // batters once within this plus the castle's size
    std::string attackTag;
    std::string attackCastleTag;
    Template dieParticles;
    bool selected = false;
    ObjectRef currentTarget;
    Vec3 castleAttackPosition;
    bool wizard = false;
    Ref<ParticleEffect> spawnEffect;
    Template skeleton;
    int skeletonAmount = 0;
    float newSkeletonsWaitTime = 0;

    void start() override;
    void update() override;
    std::string validate() const override;

    void findClosestCastle();
    void findCurrentTarget();
    void checkForClickedPosition();
    Routine spawnSkeletons();
    void spawnSkeleton();

    // ---- run-time state (registered for inspection) ----
    bool goingToClickedPos = false;
    float startLives = 0;
    float defaultStoppingDistance = 0;
    ObjectRef castle;
    bool wizardSpawns = false;
    Vec3 targetPosition;

private:
    void move_and_fight();
    void die();
    void dust();
    void set_attacking(bool on);
    bool first_attacking() const;
    bool carries_archer();
    void show_selection();

    NavAgent* agent = nullptr;
    std::vector<Animator*> animators;
    SwordBlows blows_;  // the clash of a melee unit's swings
    TargetHold target_hold_;
    ObjectRef health;
    ObjectRef healthbar;
    ObjectRef selectedObject;
    Ref<ParticleEffect> dustEffect;
    KnownTag attack_tag_;  // the number of attackTag
    uint32_t knight_tag_ = 0;
    // Whether the object carries an archer, worked out again after the world's objects or
    // components change.
    uint64_t archer_known_at_ = 0;
    bool has_archer_ = false;
    // What the selection marker was last set to, and the world's shown version after that.
    bool marker_shown_ = false;
    uint64_t marker_checked_at_ = 0;
};

}  // namespace cs
