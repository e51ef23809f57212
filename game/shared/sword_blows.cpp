/*
 * Turns a unit's fighting flag and the frame times into single clash sounds: the animator gives
 * the flag and the swing length, a timer decides whether a blow falls in this frame, and only then
 * is the sound played.
 */
#include "game/shared/sword_blows.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr float kDefaultSwing = 1.0f;  // seconds, for an animator without the clip
constexpr float kShortestSwing = 0.2f;
const std::string kAttacking = "Attacking";

// A clip of 1.2 seconds at speed 2 gives a swing of 0.6.
float swing_of(const Animator& a) {
    for (const AnimatorState& s : a.states)
        if (s.name == a.current_state() && s.length > 0 && a.speed > 0) return s.length / a.speed;
    return kDefaultSwing;
}
}  // namespace

bool SwordBlows::step(bool fighting, float swing_seconds, float dt) {
    // The timer runs on between fights: resuming 0.3 seconds after a blow with a swing of 1 leaves
    // 0.7 to wait.
    if (since_last_ >= 0) since_last_ += dt;
    if (!fighting) return false;
    const float swing = swing_seconds > kShortestSwing ? swing_seconds : kShortestSwing;
    if (since_last_ >= 0 && since_last_ < swing) return false;
    since_last_ = 0;
    return true;
}

void SwordBlows::update(const Animator* animator, float dt, Audio& audio) {
    const bool fighting = animator && animator->get_flag(kAttacking);
    // The swing matters only while fighting.
    if (step(fighting, fighting ? swing_of(*animator) : kDefaultSwing, dt)) audio.play(sounds::kSwordHit, sounds::kCrowdCap);
}

}  // namespace cs
