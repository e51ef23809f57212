#pragma once
// The single-player battle manager. Its class-level flags are shared with the on-screen
// controls, so they are declared in game/shared/battle_state.h and inherited here.

#include "game/shared/battle_state.h"

namespace cs {

class Manager : public BattleFlags {};

}  // namespace cs
