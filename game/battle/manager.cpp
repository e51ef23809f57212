#include "game/battle/manager.h"

namespace cs {

int Manager::enemiesKilled = 0;
bool Manager::gameOver = false;
bool Manager::victory = false;

}  // namespace cs
