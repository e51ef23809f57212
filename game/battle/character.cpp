/*
 * Runs one unit frame by frame: it refreshes the health bar and selection marker, picks an enemy,
 * moves or strikes, dies if drained, and last takes a new walking order. Three things compete for
 * the navigation agent: an order to a point comes before any fight, an enemy unit within reach
 * before the castle. A wizard's summoning routine runs beside update(), and the two share
 * wizardSpawns, which keeps update() from setting a summoning wizard walking again in the usual
 * course. Damage is dealt by lowering the victim's lives directly; each victim notices its own
 * death in its own update.
 */
#include "game/battle/character.h"

#include <limits>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/ui/widgets.h"
#include "game/battle/archer.h"
#include "game/battle/castle.h"
#include "game/battle/character_manager.h"
#include "game/battle/manager.h"
#include "game/shared/battle_state.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr float kKeepTargetWithin = 2.0f;
constexpr float kArrivalSlack = 1.0f;
constexpr float kArcherOrderStoppingDistance = 2.0f;
constexpr int kKillReward = 30;
// Flag names made once rather than at every call.
const std::string kAttacking = "Attacking";
const std::string kSpawning = "Spawning";
}  // namespace

// Returns the first problem found, or an empty string when the unit is complete.
std::string Character::validate() const {
    const SceneObject& o = object();
    SceneObject* h = o.child("Health");
    if (!h || !h->child("Healthbar") || !h->child("Healthbar")->get_component<UiSlider>())
        return "a unit needs the child \"Health\" with \"Healthbar\" carrying a slider";
    if (!o.child("selected object")) return "a unit needs the child \"selected object\"";
    if (!o.get_component<NavAgent>()) return "a unit needs a navigation agent";
    // Summoning raises a flag on the first animator, and the dust follows that animator's
    // attacking flag.
    bool needs_animator = wizard || o.child("dust");
    if (needs_animator && animators_in_hierarchy(o).empty())
        return "a wizard or a unit with \"dust\" needs an animator";
    if (wizard && !skeleton) return "a wizard needs its \"skeleton\" template";
    return {};
}

void Character::start() {
    selected = false;
    goingToClickedPos = false;
    agent = object().get_component<NavAgent>();
    animators = animators_in_hierarchy(object());
    if (SceneObject* h = object().child("Health")) {
        health = h->ref();
        if (SceneObject* bar = h->child("Healthbar")) healthbar = bar->ref();
        // Hidden until lives first differs from startLives.
        h->set_active(false);
    }
    if (SceneObject* s = object().child("selected object")) {
        selectedObject = s->ref();
        s->set_active(false);
    }
    // The full hit points become the bar's maximum, so this must happen before any blow lands.
    if (healthbar)
        if (auto* slider = healthbar->get_component<UiSlider>()) slider->set_max(lives);
    startLives = lives;
    knight_tag_ = world().tag_id("Knight");
    // Remembered because an order may overwrite the agent's distance for an archer; arrival puts
    // this value back.
    defaultStoppingDistance = agent ? agent->stopping_distance : 0;
    findClosestCastle();
    if (SceneObject* d = object().child("dust"))
        if (auto* effect = d->get_component<ParticleEffect>()) dustEffect = Ref<ParticleEffect>(d->ref(), effect);
    // Started last, as the routine uses the agent and animators found above.
    if (wizard) start_routine(spawnSkeletons());
}

void Character::update() {
    // Once the piece under attack has fallen, the unit turns to the nearest one left.
    if (!castle.exists()) findClosestCastle();

    if (lives != startLives && health) {
        health->set_active(true);
        // Face the bar along the line from the camera through the unit, so it is seen face-on.
        if (ObjectRef cam = world().main_camera()) {
            Vec3 u = object().position();
            // The point 2u - cam lies as far behind the unit as the camera is in front: a unit at
            // (0, 0, 10) and a camera at (0, 5, 0) give (0, -5, 20).
            health->look_at(u * 2.0f - cam->position());
        }
        if (healthbar)
            if (auto* slider = healthbar->get_component<UiSlider>()) slider->set_value(lives);
    }

    if (object().tag_id() == knight_tag_) show_selection();

    // Must come before move_and_fight(), which acts on currentTarget.
    findCurrentTarget();
    move_and_fight();
    // A melee unit clashes once a swing while it fights; an archer's arrows make its sound.
    if (!animators.empty() && !carries_archer())
        blows_.update(animators.front(), delta_time(), world().service<Audio>());
    // A unit dies below 1, not at 0: with 0.6 left it is dead, whereas a castle piece stands until
    // 0.
    if (lives < 1.0f) die();
    dust();
    checkForClickedPosition();
}

// The marker is shown exactly when the unit is selected. Shown flags change only with a change of
// the world's shown version, so the marker is looked at again only after one or when `selected`
// changed.
void Character::show_selection() {
    if (selected == marker_shown_ && world().shown_version() == marker_checked_at_) return;
    if (SceneObject* marker = selectedObject.get()) marker->set_active(selected);
    marker_shown_ = selected;
    // Read again after set_active(), which may itself have changed the version; the older number
    // would force another look next frame.
    marker_checked_at_ = world().shown_version();
}

void Character::findClosestCastle() {
    float best = std::numeric_limits<float>::infinity();
    Vec3 me = object().position();
    for (SceneObject* c : world().shown_with_tag(world().tag_id(attackCastleTag))) {
        float d = distance(c->position(), me);
        // The strict comparison keeps the first of equally near pieces.
        if (d < best) {
            best = d;
            castle = c->ref();
        }
    }
    // With no piece left, the old position stays, and units go on heading for where the last one
    // stood.
    if (castle.exists()) castleAttackPosition = castle->position();
}

// The scan of every enemy in search order, keeping a running best, settles on: the current
// target while it is within reach of a blow; else the first enemy within that reach; else the
// nearest one, the earliest among equally near. The world's tag grid answers the last two; a
// nearest answer is kept while no enemy can have come nearer (TargetHold).
void Character::findCurrentTarget() {
    Vec3 me = object().position();
    // A target 1.9 away is kept even if another enemy stands at 0.5, so a unit does not switch in
    // mid-fight.
    if (const SceneObject* t = currentTarget.get(); t && distance(t->position(), me) <= kKeepTargetWithin) return;
    const uint32_t tag = attack_tag_.id(world(), attackTag);
    if (target_hold_.holds(world(), tag, me, kKeepTargetWithin, currentTarget)) return;
    SceneObject* found = target_hold_.search(world(), tag, me, kKeepTargetWithin);
    if (found) currentTarget = found->ref();
}

void Character::set_attacking(bool on) {
    for (Animator* a : animators) a->set_flag(kAttacking, on);
}

bool Character::first_attacking() const {
    return !animators.empty() && animators.front()->get_flag(kAttacking);
}

bool Character::carries_archer() {
    if (archer_known_at_ != world().structure_version()) {
        archer_known_at_ = world().structure_version();
        has_archer_ = object().get_component<archer>() != nullptr;
    }
    return has_archer_;
}

// Handles one case per call: a walk to a chosen point, then an enemy unit nearer than
// minAttackDistance, then the castle. The agent is resumed only while wizardSpawns is false,
// because the summoning routine has stopped it on purpose.
void Character::move_and_fight() {
    if (!agent) return;
    const float stopping = agent->stopping_distance;
    const Vec3 me = object().position();
    const float dt = delta_time();

    if (goingToClickedPos) {
        // For an archer under orders this means nearer than 2 + 1 = 3. The slack lets a unit
        // arrive even if it halts a little short of the point.
        if (distance(me, targetPosition) < stopping + kArrivalSlack) {
            goingToClickedPos = false;
            agent->stopping_distance = defaultStoppingDistance;
            if (!wizardSpawns) agent->resume();
        }
        return;  // walking to a tapped point: no chasing, no attacking
    }

    SceneObject* target = currentTarget.get();
    const Vec3 t = target ? target->position() : Vec3{};
    const float d = target ? distance(t, me) : 0.0f;
    if (target && d < minAttackDistance) {
        if (!wizardSpawns) agent->resume();
        agent->set_destination(t);
        if (d <= stopping) {
            // Uses the unit's own height, so it turns toward the enemy without tilting.
            object().look_at({t.x, me.y, t.z});
            set_attacking(true);
            // Scaled by frame time: damage 20 over a frame of 0.05 seconds takes 1 hit point.
            if (auto* victim = target->get_component<Character>()) victim->lives -= dt * damage;
        }
        // Between the stopping distance and minAttackDistance the unit is still chasing, so it
        // must not show blows.
        if (d > stopping && !wizardSpawns) set_attacking(false);
        return;
    }

    if (!wizardSpawns) agent->resume();
    agent->set_destination(castleAttackPosition);
    Castle* piece = castle.exists() ? castle->get_component<Castle>() : nullptr;
    // Measured to the stored position; a castleStoppingDistance of 2 and a size of 1.5 allow
    // battering from 3.5.
    if (piece && distance(me, castleAttackPosition) <= castleStoppingDistance + piece->size) {
        agent->stop();
        set_attacking(true);
        piece->lives -= dt * damage;
    } else if (!wizardSpawns) {
        agent->resume();
        set_attacking(false);
    }
}

void Character::die() {
    world().service<Audio>().play(sounds::kDeath);
    Vec3 at = object().position() + Vec3{0, 2.0f, 0};
    if (dieParticles) {
        SceneObject* fx = world().spawn(dieParticles.object, at, object().rotation());
        if (ObjectRef manager = world().find("Manager")) fx->set_parent(manager.get(), true);
    }
    // Only units tagged Enemy count as kills and pay gold; a fallen knight skips this.
    if (object().tag() == "Enemy") {
        Manager::enemiesKilled += 1;
        if (CharacterManager* cm = CharacterManager::Instance.get()) {
            cm->AddGold(kKillReward);
            cm->ShowReward(object().position(), kKillReward);
        } else {
            Log::error("an enemy died with no army command to pay its reward");
        }
    }
    // Kept last, since the steps above still read the unit's position, rotation and tag.
    world().destroy(&object());
}

void Character::dust() {
    ParticleEffect* d = dustEffect.get();
    if (!d || animators.empty()) return;
    bool attacking = first_attacking();
    if (!attacking && !d->is_playing()) d->play();
    if (d->is_playing() && attacking) d->stop();
}

void Character::checkForClickedPosition() {
    if (!selected || !agent) return;
    Input& input = world().service<Input>();
    // The presence of an object named Mobile decides which press counts as an order.
    bool mobile = world().find("Mobile").exists();
    bool order = mobile ? ControlsFlags::selectionModeMove && input.pointer_down(PointerButton::primary)
                        : input.pointer_down(PointerButton::secondary);
    if (!order) return;
    RayHit hit;
    if (!raycast_from_screen(world(), input.pointer_position(), hit)) return;
    // A ray that meets a unit or a castle first gives no order.
    if (!hit.object.exists() || hit.object->tag() != "Battle ground") return;

    agent->resume();
    agent->set_destination(hit.point);
    CharacterManager::clickedPos = hit.point;
    targetPosition = hit.point;
    goingToClickedPos = true;
    // An archer walks all the way instead of halting at its shooting range.
    if (carries_archer()) agent->stopping_distance = kArcherOrderStoppingDistance;
    // move_and_fight() returns early during the walk and would leave the attacking flag raised.
    set_attacking(false);
    if (SceneObject* marker = CharacterManager::target.get()) {
        marker->set_position(hit.point);
        marker->set_active(true);
    }
}

// Repeats summoning without end. The target is fetched again after each wait, since it may have
// gone meanwhile.
Routine Character::spawnSkeletons() {
    if (ParticleEffect* fx = spawnEffect.get()) fx->stop();
    for (;;) {
        // Summoning waits while the wizard fights or an enemy is within reach.
        for (;;) {
            SceneObject* t = currentTarget.get();
            bool engaged = t && distance(t->position(), object().position()) < minAttackDistance;
            if (!first_attacking() && !engaged) break;
            co_await wait(newSkeletonsWaitTime);
        }
        // Set before the agent is stopped and cleared only after the last skeleton, so update()
        // leaves the wizard standing.
        wizardSpawns = true;
        if (agent) agent->stop();
        if (!animators.empty()) animators.front()->set_flag(kSpawning, true);
        co_await wait(0.5);
        if (ParticleEffect* fx = spawnEffect.get()) fx->play();
        for (int i = 0; i < skeletonAmount; ++i) {
            spawnSkeleton();
            // Spreads the summoning over 2 seconds: four skeletons come 0.5 seconds apart. With an
            // amount of 0 the loop body never runs, so nothing is divided by zero.
            co_await wait(2.0 / skeletonAmount);
        }
        if (ParticleEffect* fx = spawnEffect.get()) fx->stop();
        co_await wait(0.5);
        wizardSpawns = false;
        if (!animators.empty()) animators.front()->set_flag(kSpawning, false);
        // A walk to a tapped point that the summoning held up goes on: only arrival ends it.
        if (goingToClickedPos && agent) {
            agent->resume();
            agent->set_destination(targetPosition);
        }
        co_await wait(newSkeletonsWaitTime);
    }
}

void Character::spawnSkeleton() {
    if (!skeleton) return;
    Vec3 p = object().position();
    // The offset follows the world's axes, not the wizard's heading: from (10, 0, 5) a skeleton
    // appears at x 11 to 12 and z 4.5 to 5.5.
    float r1 = world().random().range(1.0f, 2.0f);
    float r2 = world().random().range(-0.5f, 0.5f);
    world().spawn(skeleton.object, {p.x + r1, p.y, p.z + r2}, Quat::identity());
}

}  // namespace cs
