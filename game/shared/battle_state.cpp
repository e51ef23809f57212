/*
 * Defines the shared static flags with their values at program start; only camera panning begins
 * enabled.
 */
#include "game/shared/battle_state.h"

namespace cs {

int BattleFlags::enemiesKilled = 0;
bool BattleFlags::gameOver = false;
bool BattleFlags::victory = false;

bool ArmyCommandFlags::selectionMode = false;

bool ControlsFlags::camEnabled = true;
bool ControlsFlags::deployMode = false;
bool ControlsFlags::selectionModeMove = false;

}  // namespace cs
