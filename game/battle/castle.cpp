#include "game/battle/castle.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "game/shared/sounds.h"

namespace cs {

float castle_strength(const World& world, const std::string& castle_tag) {
    float total = 0;
    for (const ObjectRef& o : world.find_all_with_tag(castle_tag))
        if (auto* c = o->get_component<Castle>(); c && c->lives > 0) total += c->lives;
    return total;
}

std::string strength_text(float strength) {
    const double t = std::clamp(std::trunc(static_cast<double>(strength)), -1e15, 1e15);
    return std::to_string(static_cast<long long>(t));
}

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
