/*
 * Turns an attack animation into flying arrows. update watches the animator's loop and starts
 * shoot near its end; shoot spawns the arrow and raises addArrowForce, and late_update launches it
 * and lowers the flag. The two bool fields are the only link between these steps: shooting blocks
 * a second shot, addArrowForce asks for one launch.
 */
#include "game/battle/archer.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/battle/arrow.h"
#include "game/battle/character.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr float kReleaseAt = 0.95f;     // fraction of the attack loop at which a shot leaves
constexpr float kHandArrowFrom = 0.25f;
constexpr double kShotBlock = 0.5;

// Drops the whole loops already played: a normalized time of 2.95 gives 0.95. Without an animator
// the result is 0, which keeps the hand arrow hidden.
float loop_fraction(const Animator* a) {
    if (!a) return 0;
    float t = a->normalized_time();
    return t - std::floor(t);
}
}  // namespace

std::string archer::validate() const {
    if (!arrow) return "an archer needs its \"arrow\" template";
    if (!object().get_component<Animator>()) return "an archer needs an animator on its own object";
    if (!object().get_component<Character>()) return "an archer needs a Character beside it";
    return {};
}

void archer::start() { animator = object().get_component<Animator>(); }

void archer::update() {
    float f = loop_fraction(animator);
    // The fraction stays past the release point for several frames, so shooting must hold back
    // further shots from the same loop.
    if (animator && animator->get_flag("Attacking") && f >= kReleaseAt && !shooting) start_routine(shoot());
    if (SceneObject* hand = animationArrow.get()) hand->set_active(f > kHandArrowFrom && f < kReleaseAt);
}

Routine archer::shoot() {
    shooting = true;
    if (SceneObject* at = arrowSpawner.get(); at && arrow) {
        SceneObject* a = world().spawn(arrow.object, at->position(), at->rotation());
        newArrow = a->ref();
        world().service<Audio>().play(sounds::kArrowShot, sounds::kCrowdCap);
        if (auto* arr = a->get_component<Arrow>()) arr->arrowOwner = object_ref();
    }
    addArrowForce = true;
    co_await wait(kShotBlock);
    shooting = false;
}

void archer::late_update() {
    if (!addArrowForce) return;
    auto* c = object().get_component<Character>();
    if (!c || !newArrow.exists() || !arrowSpawner.exists()) return;  // tried again next frame
    Vec3 me = object().position();
    Vec3 aim = c->currentTarget.exists() ? c->currentTarget->position() : c->castleAttackPosition;
    float d = distance(me, aim);
    float dy = aim.y - me.y;
    shootingForce = d;
    // Forward push grows with distance, upward push with distance and the aim's height.
    Vec3 local{0, 12.0f * d + 45.0f * dy, 55.0f * d};
    // The push is built in the archer's own axes and then turned into the world's. With the aim 10
    // away and 2 higher it is 210 up and 550 forward.
    if (auto* body = newArrow->get_component<PhysicsBody>()) body->add_force(object().rotation().rotate(local));
    addArrowForce = false;
}

}  // namespace cs
