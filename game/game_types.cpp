/*
 * Gathers the registration functions of the engine and the game's parts behind one call that takes
 * effect once.
 */
#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "game/battle/battle_types.h"
#include "game/controls/controls_types.h"
#include "game/levels/levels_types.h"
#include "game/services/cross_promo.h"
#include "game/services/max_mediation.h"
#include "game/shared/field_bounds.h"
#include "game/versus/versus_types.h"

namespace cs {

void register_game_types() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a nested call returns at once.
    done = true;
    register_engine_types();
    register_battle_types();
    register_controls_types();
    register_levels_types();
    register_ad_service_types();
    register_cross_promo_types();
    register_versus_types();
    register_field_bounds_type();
}

void reset_game_state() {
    // Registration comes first, so the registry knows the class-level members it must reset.
    register_game_types();
    TypeRegistry::global().reset_statics();
}

}  // namespace cs
