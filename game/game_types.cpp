#include "game/game_types.h"

#include "engine/engine_types.h"
#include "game/battle/battle_types.h"
#include "game/controls/controls_types.h"
#include "game/levels/preferences.h"
#include "game/services/cross_promo.h"
#include "game/services/max_mediation.h"
#include "game/versus/versus_types.h"

namespace cs {

void register_game_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_engine_types();
    register_battle_types();
    register_controls_types();
    register_preferences_types();
    register_ad_service_types();
    register_cross_promo_types();
    register_versus_types();
}

}  // namespace cs
