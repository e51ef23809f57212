/*
 * Turns the attack animation into arrows in flight. Near the end of a loop update() starts
 * shoot(), which has the derived class release an arrow and raises addArrowForce. late_update()
 * then pushes the arrow held in newArrow towards the aim point and lowers the flag.
 */
#include "game/shared/archer_core.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr float kReleaseAt = 0.95f;     // fraction of the attack loop at which a shot leaves
constexpr float kHandArrowFrom = 0.25f;
constexpr double kShotBlock = 0.5;

// Whole loops are dropped, so 2.95 gives 0.95; without an animator the result is 0, which keeps
// the hand arrow hidden.
float loop_fraction(const Animator* a) {
    if (!a) return 0;
    float t = a->normalized_time();
    return t - std::floor(t);
}
}  // namespace

std::string ArcherCore::validate_bow() const {
    if (!arrow) return "an archer needs its \"arrow\" template";
    if (!object().get_component<Animator>()) return "an archer needs an animator on its own object";
    return {};
}

void ArcherCore::start() { animator = object().get_component<Animator>(); }

void ArcherCore::update() {
    float f = loop_fraction(animator);
    if (animator && animator->get_flag("Attacking") && f >= kReleaseAt && !shooting) start_routine(shoot());
    if (SceneObject* hand = animationArrow.get()) hand->set_active(f > kHandArrowFrom && f < kReleaseAt);
}

SceneObject* ArcherCore::spawn_arrow(Quat rotation) {
    SceneObject* at = arrowSpawner.get();
    if (!at || !arrow) return nullptr;
    SceneObject* a = world().spawn(arrow.object, at->position(), rotation);
    newArrow = a->ref();
    world().service<Audio>().play(sounds::kArrowShot, sounds::kCrowdCap);
    return a;
}

Routine ArcherCore::shoot() {
    shooting = true;
    release_arrow();
    addArrowForce = true;
    // The block must outlast the final 5% of the loop (0.05 s of a 1 s loop), or one swing would
    // fire twice.
    co_await wait(kShotBlock);
    shooting = false;
}

void ArcherCore::late_update() {
    if (!addArrowForce) return;
    Vec3 aim;
    if (!aim_point(aim) || !newArrow.exists() || !arrowSpawner.exists()) return;  // tried again next frame
    Vec3 me = object().position();
    float d = distance(me, aim);
    float dy = aim.y - me.y;
    shootingForce = d;
    // Forward push grows with distance, upward push with distance and the aim's height.
    Vec3 local{0, 12.0f * d + 45.0f * dy, 55.0f * d};
    // An aim 10 away and 2 higher gives 210 up and 550 forward, turned from the archer's axes into
    // the world's.
    if (auto* body = newArrow->get_component<PhysicsBody>()) body->add_force(object().rotation().rotate(local));
    addArrowForce = false;
}

}  // namespace cs
