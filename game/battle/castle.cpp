#include "game/battle/castle.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "game/shared/sounds.h"

namespace cs {

void Castle::update() {
    if (lives > 0) return;
    lives = 0;
    world().service<Audio>().play(sounds::kCastleFall);
    if (fracture) {
        // A gate (and the first two-player piece) leaves an upright, unturned ruin; every other
        // piece's ruin keeps only the piece's heading.
        const std::string& n = object().name();
        Quat rotation = n == "Castle gate" || n == "1" ? Quat::identity()
                                                      : Quat::euler(0, object().euler().y, 0);
        world().spawn(fracture.object, object().position(), rotation);
    }
    world().destroy(&object());
}

}  // namespace cs
