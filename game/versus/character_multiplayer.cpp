#include "game/versus/character_multiplayer.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"
#include "game/battle/archer.h"
#include "game/battle/castle.h"
#include "game/controls/mobile.h"
#include "game/shared/sounds.h"
#include "game/versus/archer_multiplayer.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/versus_link.h"
#include "game/versus/mobile_multiplayer.h"

namespace cs {

namespace {
constexpr float kKeepTargetWithin = 2.0f;
constexpr float kArrivalSlack = 1.0f;
constexpr float kArcherOrderStoppingDistance = 2.0f;
constexpr float kDeathEffectRise = 2.0f;
constexpr const char* kAttacking = "Attacking";

// 0 is left out because RpcChangeDestination() takes it as "keep the present state".
enum State { kChase = 1, kMarch = 2, kWalkToPoint = 3, kBatter = 4 };

}  // namespace

std::string CharacterMultiplayer::validate() const {
    const SceneObject& o = object();
    SceneObject* h = o.child("Health");
    if (!h || !h->child("Healthbar") || !h->child("Healthbar")->get_component<UiSlider>())
        return "a unit needs the child \"Health\" with \"Healthbar\" carrying a slider";
    if (!o.child("selected object")) return "a unit needs the child \"selected object\"";
    if (!o.get_component<NavAgent>()) return "a unit needs a navigation agent";
    if (!o.get_component<Animator>()) return "a two-player unit needs an animator on its own object";
    return {};
}

void CharacterMultiplayer::start() {
    animator = object().get_component<Animator>();
    selected = false;
    goingToClickedPos = false;
    agent = object().get_component<NavAgent>();
    if (SceneObject* h = object().child("Health")) {
        health = h->ref();
        if (SceneObject* bar = h->child("Healthbar")) {
            healthbar = bar->ref();
            healthbar_slider_ = bar->get_ref<UiSlider>();
        }
    }
    if (SceneObject* s = object().child("selected object")) {
        selectedObject = s->ref();
        s->set_active(false);
    }
    if (UiSlider* slider = healthbar_slider_.get()) slider->set_max(lives);
    defaultStoppingDistance = agent ? agent->stopping_distance : 0;
    melee_ = !object().get_component<ArcherMultiplayer>();
}

float CharacterMultiplayer::stopping() const { return agent ? agent->stopping_distance : 0; }

bool CharacterMultiplayer::attacking() const { return animator && animator->get_flag(kAttacking); }

Castle* CharacterMultiplayer::castle_component() const {
    if (!(castle_component_.object() == castle)) {
        SceneObject* o = castle.get();
        castle_component_ = o ? o->get_ref<Castle>() : Ref<Castle>();
    }
    return castle_component_.get();
}

bool CharacterMultiplayer::castle_in_range() const {
    Castle* c = castle_component();
    return c && distance(object().position(), castleAttackPosition) <= castleStoppingDistance + c->size;
}

void CharacterMultiplayer::update() {
    // The health bar always shows, face-on to the camera.
    if (SceneObject* h = health.get()) {
        face_health_bar(*h);
        if (UiSlider* slider = healthbar_slider_.get()) slider->set_value(lives);
    }
    if (SceneObject* s = selectedObject.get()) s->set_active(selected);

    act();
    if (melee_) blows_.update(animator, delta_time(), world().service<Audio>());
    checkForClickedPosition();
    findCurrentTarget();
    if (SceneObject* t = currentTarget.get()) currentTargetPosition = t->position();
    choose_castle();
    decide();
    if (lives < 1.0f) die();
}

// Faces the bar along the line from the camera through the unit. The turn depends only on that
// point, the bar's place and its parent's turn; with those and the bar's own turn as they were
// after the last time, it would come out the same and be set to what it is.
void CharacterMultiplayer::face_health_bar(SceneObject& bar) {
    World& w = world();
    if (!camera_known_ || camera_at_ != w.structure_version() || camera_name_ != w.main_camera_name()) {
        camera_ = w.main_camera();
        camera_at_ = w.structure_version();
        camera_name_ = w.main_camera_name();
        camera_known_ = true;
    }
    const ObjectRef& cam = camera_;
    if (!cam) return;
    const Vec3 point = object().position() * 2.0f - cam->position();
    const SceneObject* parent = bar.parent();
    // The bar's place as its parent puts it: the same value its own pose read gives, without
    // working out the rest of a pose the turn below replaces anyway.
    const Vec3 at = parent ? parent->transform_point(bar.local_position()) : bar.local_position();
    BarFacing now{point, at, parent ? parent->rotation() : Quat::identity(), bar.local_rotation()};
    if (bar_faced_ && std::memcmp(&now, &bar_facing_, sizeof now) == 0) return;
    const Vec3 d = point - at;  // as the bar's look_at(point) would turn it
    if (d.length_squared() >= 1e-12f) bar.set_rotation(Quat::look_rotation(d, Vec3::up()));
    // Turning the bar moves neither its place nor its parent.
    now.bar_turn = bar.local_rotation();
    bar_facing_ = now;
    bar_faced_ = true;
}

void CharacterMultiplayer::act() {
    const Vec3 me = object().position();
    const float dt = delta_time();
    switch (destination) {
    case kChase: {
        SceneObject* t = currentTarget.get();
        if (!t || goingToClickedPos || !agent) break;
        agent->set_destination(currentTargetPosition);
        if (distance(currentTargetPosition, me) <= stopping()) {
            object().look_at({t->position().x, me.y, t->position().z});
            if (animator) animator->set_flag(kAttacking, true);
            if (auto* victim = t->get_component<CharacterMultiplayer>()) victim->lives -= dt * damage;
        }
        break;
    }
    case kMarch:
        if (agent) {
            agent->set_destination(castleAttackPosition);
            agent->resume();
        }
        if (animator) animator->set_flag(kAttacking, false);
        break;
    case kWalkToPoint:
        if (agent) agent->set_destination(clickedPosition);
        if (animator) animator->set_flag(kAttacking, false);
        break;
    case kBatter: {
        Castle* c = castle_component();
        if (!c) break;
        if (castle_in_range()) {
            if (agent) agent->stop();
            if (animator) animator->set_flag(kAttacking, true);
        }
        // Damage lands whatever the range: a unit that left it is sent marching by this frame's
        // decision, so at most one frame of it falls outside.
        Vec3 p = castle->position();
        object().look_at({p.x, me.y, p.z});
        c->lives -= dt * damage;
        break;
    }
    default:
        break;  // undecided: a freshly spawned unit idles for its first frame
    }
}

// The scan of the enemy units in search order with a running nearest, taking each new nearest
// unless the present target is within a blow's reach, settles on: the present target while it is
// within that reach; else the first enemy unit within it; else the nearest one, the earliest
// among equally near. The world's tag grid answers the last two. The scan passes over objects of
// the enemy tag that are no units; should the grid's answer be one, the scan itself decides.
void CharacterMultiplayer::findCurrentTarget() {
    const Vec3 me = object().position();
    const bool keep = currentTarget.exists() && distance(currentTarget->position(), me) <= kKeepTargetWithin;
    World& w = world();
    const uint32_t tag = keep ? 0 : attack_tag_.id(w, attackTag);
    // The nearest unit found before, while no other can have come nearer (TargetHold).
    const bool held = !keep && target_hold_.holds(w, tag, me, kKeepTargetWithin, currentTarget) &&
                      currentTarget->get_component<CharacterMultiplayer>();
    if (!keep && !held) {
        SceneObject* found = target_hold_.search(w, tag, me, kKeepTargetWithin);
        if (found && !found->get_component<CharacterMultiplayer>()) {
            found = nullptr;
            float best = std::numeric_limits<float>::infinity();
            for (SceneObject* e : w.shown_with_tag(tag)) {
                if (!e->get_component<CharacterMultiplayer>()) continue;
                float d = distance(e->position(), me);
                if (d < best) {
                    best = d;
                    found = e;
                    if (d <= kKeepTargetWithin) break;  // the first within reach stays the target
                }
            }
        }
        if (found) currentTarget = found->ref();
    }
    if (!currentTarget.exists()) currentTarget.reset();
}

void CharacterMultiplayer::choose_castle() {
    // A piece is kept while it exists, even if another comes nearer; only its loss starts a new
    // search.
    if (castle.exists()) return;
    ObjectRef before = castle;
    float best = std::numeric_limits<float>::infinity();
    const Vec3 me = object().position();
    for (const ObjectRef& c : world().find_all_with_tag(attackCastleTag)) {
        float d = distance(c->position(), me);
        if (d < best && c.exists()) {
            best = d;
            castle = c;
        }
    }
    // Ends here when no piece is left to attack.
    if (!castle.exists() || castle == before) return;
    const std::string& name = castle->name();
    int id = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (ec != std::errc() || end != name.data() + name.size()) {
        // A castle piece must be named by its number; the nearest piece is kept as found.
        Log::errorf("CharacterMultiplayer: castle piece \"{}\" is not named by a number", name);
        castleAttackPosition = castle->position();
        return;
    }
    RpcSetClosestCastle(castle->position(), id);
}

// An order from the player comes first, then an enemy close enough to chase, then the castle.
void CharacterMultiplayer::decide() {
    const Vec3 me = object().position();
    if (goingToClickedPos) {
        // With a stopping distance of 2, the unit counts as near within 3, which allows for an
        // agent that halts a little early.
        bool near = distance(me, clickedPosition) < stopping() + kArrivalSlack;
        bool standing = !agent || agent->velocity() == Vec3{};
        // Standing still is required in both cases, so a unit still on the move is not released
        // when selection mode ends.
        if ((near || !CharacterManagerMultiplayer::selectionMode) && standing) RpcResumeAgent();
        return;
    }
    SceneObject* t = currentTarget.get();
    // A battering unit is not drawn off by enemies; it leaves that state when the castle is out of
    // range or an order arrives.
    if (t && distance(t->position(), me) < minAttackDistance && destination != kBatter) {
        if (destination != kChase) RpcChangeDestination(kChase);
        // The target is worth chasing but out of reach, so the attack animation stops, and the
        // clashes with it.
        if (distance(t->position(), me) > stopping() && attacking()) RpcSetAnimation(kAttacking, false);
        return;
    }
    // A unit battering its castle keeps battering while it stays in range.
    int next = castle_in_range() ? kBatter : kMarch;
    if (destination != next) RpcChangeDestination(next);
}

void CharacterMultiplayer::die() {
    world().service<Audio>().play(sounds::kDeath);
    if (dieParticles)
        world().spawn(dieParticles.object, object().position() + Vec3{0, kDeathEffectRise, 0}, object().rotation());
    // Both sides' army commands hear of the death, so each counts it and the other side's
    // losses show as notices.
    for (CharacterManagerMultiplayer* cm : world().find_all<CharacterManagerMultiplayer>())
        cm->enemyUnitKilled(object().tag(), unitType);
    // Announced only from the end that is not remote, the one that also spawns units and works out
    // blasts.
    if (VersusLink* link = VersusLink::active; link && !link->remote())
        link->unit_died(object().tag(), unitType, object().position());
    // Last, since the tag and position are read from the object above.
    world().destroy(&object());
}

void CharacterMultiplayer::checkForClickedPosition() {
    if (!selected) return;
    // Only the side in play takes orders from this device's pointer.
    CharacterManagerMultiplayer* in_play = CharacterManagerMultiplayer::in_play(world());
    if (in_play && in_play->unitTag() != object().tag()) return;
    Input& input = world().service<Input>();
    bool primary = input.pointer_down(PointerButton::primary) &&
                   !world().service<UiEvents>().is_pointer_over_ui();
    // An order is a secondary press when there is no "Mobile" object, or a primary press off the
    // interface while either set of on-screen controls is in its move mode.
    bool order = (input.pointer_down(PointerButton::secondary) && !world().find("Mobile")) ||
                 (primary && world().find("Mobile") && Mobile::selectionModeMove) ||
                 (primary && world().find("Mobile multiplayer") && MobileMultiplayer::selectionModeMove);
    if (!order) return;
    RayHit hit;
    if (!raycast_from_screen(world(), input.pointer_position(), hit)) return;
    if (!hit.object.exists() || hit.object->tag() != "Battle ground") return;
    // Each selected unit places the one shared marker at the same hit point, so repeating this for
    // a group changes nothing.
    if (SceneObject* marker = CharacterManagerMultiplayer::target.get()) {
        marker->set_position(hit.point);
        marker->set_active(true);
    }
    goToClickedPosition(hit.point);
}

void CharacterMultiplayer::goToClickedPosition(Vec3 position) {
    clickedPosition = position;
    goingToClickedPos = true;
    RpcChangeDestination(kWalkToPoint);
    // Only a single-player archer walks all the way; the two-player archer keeps its range.
    if (agent && object().get_component<archer>()) agent->stopping_distance = kArcherOrderStoppingDistance;
    // act() would clear the flag too, but only in the next frame.
    if (attacking()) RpcSetAnimation(kAttacking, false);
}

void CharacterMultiplayer::RpcChangeDestination(int newDestination) {
    if (newDestination != 0) destination = newDestination;
    // The agent may still be stopped from battering and would otherwise stand still in its new
    // state.
    if (agent) agent->resume();
}

void CharacterMultiplayer::RpcSetAnimation(const std::string& animation, bool state) {
    if (!animation.empty() && animator) animator->set_flag(animation, state);
}

// Ends an order. `destination` stays at walking until decide() picks a new state in the next
// frame.
void CharacterMultiplayer::RpcResumeAgent() {
    goingToClickedPos = false;
    if (agent) {
        agent->stopping_distance = defaultStoppingDistance;
        agent->resume();
    }
}

// Takes the castle tag from the unit's own tag and looks for the piece whose name is the number
// written back as text. "07" is read as 7 and matches only "7"; without a match, `castle` stays as
// choose_castle() set it. Under other tags only the attack position changes.
void CharacterMultiplayer::RpcSetClosestCastle(Vec3 attackPosition, int castleId) {
    castleAttackPosition = attackPosition;
    const std::string& own = object().tag();
    std::string tag = own == "Player 1 unit" ? "Player 2 castle" : own == "Player 2 unit" ? "Player 1 castle" : "";
    if (tag.empty()) return;
    const std::string id = std::to_string(castleId);
    for (const ObjectRef& c : world().find_all_with_tag(tag))
        if (c->name() == id) castle = c;
}

}  // namespace cs
