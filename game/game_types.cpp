#include "game/game_types.h"

#include "engine/engine_types.h"

namespace cs {

void register_game_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_engine_types();
    // Each subsystem registers its behaviours here, e.g. register_battle_types().
}

}  // namespace cs
