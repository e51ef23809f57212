#include "game/game_types.h"

#include "engine/engine_types.h"
#include "game/battle/enemy_notice.h"
#include "game/battle/battle_types.h"
#include "game/battle/character_manager.h"
#include "game/battle/enemy_spawner.h"
#include "game/battle/manager.h"
#include "game/controls/mobile.h"
#include "game/controls/controls_types.h"
#include "game/levels/level_manager.h"
#include "game/levels/levels_types.h"
#include "game/levels/preferences.h"
#include "game/services/cross_promo.h"
#include "game/services/max_mediation.h"
#include "game/shared/field_bounds.h"
#include "game/versus/versus_types.h"

namespace cs {

void register_game_types() {
    static bool done = false;
    if (done) return;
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
    Manager::enemiesKilled = 0;
    Manager::gameOver = Manager::victory = false;
    CharacterManager::Instance.reset();
    CharacterManager::OnInstance.clear();
    CharacterManager::selectionMode = false;
    CharacterManager::target.reset();
    CharacterManager::clickedPos = {};
    EnemySpawner::Instance.reset();
    EnemyNotice::met.clear();
    LevelManager::Instance.reset();
    Mobile::camEnabled = true;
    Mobile::deployMode = Mobile::selectionModeMove = false;
    MaxMediation::reset_statics();
    Preferences::drop_instance();
}

}  // namespace cs
