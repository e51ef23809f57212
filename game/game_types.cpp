#include "game/game_types.h"

#include "engine/engine_types.h"
#include "game/battle/battle_types.h"

namespace cs {

void register_game_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_engine_types();
    register_battle_types();
}

}  // namespace cs
