/*
 * Ends an arrow's flight by the tag of what it touches: units hold it, ground removes it, and
 * hitSoundTag objects only sound.
 */
#include "game/battle/arrow.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr float kArrowLife = 5.0f;
}

// The countdown also covers arrows stuck in a unit.
void Arrow::start() { world().destroy(&object(), kArrowLife); }

void Arrow::on_trigger_enter(SceneObject& other) {
    const std::string& tag = other.tag();
    if ((tag == "Enemy" || tag == "Knight") && !(arrowOwner == &other)) {
        if (auto* body = object().get_component<PhysicsBody>()) {
            // Motion must stop before parenting, so that the arrow rides along with the unit
            // instead of flying on.
            body->set_velocity({});
            body->set_kinematic(true);
        }
        object().set_parent(&other, true);
        sound_hit();
    } else if (tag == "Battle ground") {
        world().destroy(&object());
    } else if (!hitSoundTag.empty() && tag == hitSoundTag && !flew_through_) {
        flew_through_ = true;  // the first unit it meets is the one it hit
        sound_hit();
    }
}

void Arrow::sound_hit() {
    world().service<Audio>().play(sounds::kArrowHit, sounds::kCrowdCap);
    if (onHitSound) onHitSound(object().position());
}

}  // namespace cs
