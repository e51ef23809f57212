#pragma once
// A fighting unit of the two-player battle. It keeps its movement in an explicit state number,
// `destination`: each frame it first acts on the current state, then decides the state of the
// next frame. 1 chases the target, 2 marches on the castle, 3 walks to a tapped point, 4 batters
// the castle; any other value (0 at spawn) does nothing. The Rpc/Cmd operations are plain local
// methods through which the unit changes its own state, animation flag and move order.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "game/shared/known_tag.h"
#include "game/shared/sword_blows.h"
#include "game/shared/target_hold.h"

namespace cs {

class NavAgent;
class Castle;
class UiSlider;
class Animator;

class CharacterMultiplayer : public Behaviour {
public:
    CharacterMultiplayer() : attackTag("Untagged"), attackCastleTag("Untagged") {}

    // ---- settings (from the unit's template) ----
    float lives = 0;
    float damage = 0;                  // per second of game time
    float minAttackDistance = 0;       // engagement radius (strict)
    float castleStoppingDistance = 0;  // batters once within this plus the castle's size
    Template dieParticles;
    std::string unitType;              // the unit's kind, for kill notices
    ObjectRef healthBarFill;           // the health bar's fill image, tinted with the side's colour
    std::string attackTag;             // set by the army command right after spawning
    std::string attackCastleTag;
    bool selected = false;
    ObjectRef currentTarget;
    Vec3 castleAttackPosition;
    Vec3 clickedPosition;
    Vec3 currentTargetPosition;
    bool goingToClickedPos = false;
    int destination = 0;

    void start() override;
    void update() override;
    std::string validate() const override;

    // Chooses currentTarget among the units tagged attackTag: the present target while it is
    // within 2.0, else the first enemy unit in search order within 2.0, else the nearest.
    void findCurrentTarget();
    void checkForClickedPosition();
    void goToClickedPosition(Vec3 position);
    void CmdGoToClickedPosition(Vec3 position) { goToClickedPosition(position); }
    void RpcChangeDestination(int newDestination);
    void RpcSetAnimation(const std::string& animation, bool state);
    void RpcResumeAgent();
    void RpcSetClosestCastle(Vec3 attackPosition, int castleId);

    // ---- run-time state (registered for inspection) ----
    ObjectRef castle;
    float defaultStoppingDistance = 0;

private:
    void act();
    void choose_castle();
    void decide();
    void die();
    bool attacking() const;
    float stopping() const;
    bool castle_in_range() const;

    NavAgent* agent = nullptr;
    ObjectRef health;
    ObjectRef healthbar;
    Ref<UiSlider> healthbar_slider_;
    ObjectRef selectedObject;
    Animator* animator = nullptr;
    bool melee_ = true;  // no bow: its blows clash
    SwordBlows blows_;
    TargetHold target_hold_;
    KnownTag attack_tag_;
    // The castle component of `castle` as found last (a component lives as long as its object).
    mutable Ref<Castle> castle_component_;
    Castle* castle_component() const;
    // The health bar turned to the camera: what the turn was worked out from, and the bar's turn
    // after it. While all of it stays bit for bit the same, turning it again changes nothing.
    struct BarFacing {
        Vec3 point, bar;
        Quat parent_turn, bar_turn;
    };
    void face_health_bar(SceneObject& bar);
    BarFacing bar_facing_;
    bool bar_faced_ = false;
    // The world's main camera as found last, with the structure version and camera name then
    // (the answer of a look-up by name changes only with those).
    ObjectRef camera_;
    uint64_t camera_at_ = 0;
    std::string camera_name_;
    bool camera_known_ = false;
};

}  // namespace cs
