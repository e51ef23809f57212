/*
 * Fires a two-player archer's arrows: the release takes the bow's rotation, the arrow is spawned
 * with it, and its first hit is set up to be reported over the link.
 */
#include "game/versus/archer_multiplayer.h"

#include "engine/core/world.h"
#include "game/battle/arrow.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/versus_link.h"

namespace cs {

std::string ArcherMultiplayer::validate() const {
    return validate_on<CharacterMultiplayer>("CharacterMultiplayer");
}

void ArcherMultiplayer::release_arrow() {
    // Without a spawn point no arrow is shot.
    if (SceneObject* at = arrowSpawner.get()) CmdShoot(at->rotation());
}

void ArcherMultiplayer::CmdShoot(Quat rotation) {
    SceneObject* a = spawn_arrow(rotation);
    if (!a) return;
    // The arrow flies on through the units it meets, but its first one sounds hit.
    auto* c = object().get_component<CharacterMultiplayer>();
    if (auto* flying = a->get_component<Arrow>(); flying && c) {
        flying->hitSoundTag = c->attackTag;
        const int side = object().tag() == "Player 2 unit" ? 2 : 1;
        // The side is captured by value, so the callback does not depend on the archer still
        // existing. The link is looked up at the moment of the hit, and only a link that is not
        // remote reports it.
        flying->onHitSound = [side](Vec3 at_point) {
            if (VersusLink* link = VersusLink::active; link && !link->remote())
                link->effect(VersusLink::Effect::arrow_hit, side, 0, at_point);
        };
    }
}

bool ArcherMultiplayer::aim_point(Vec3& at) const {
    return aim_of<CharacterMultiplayer>(at);
}

}  // namespace cs
