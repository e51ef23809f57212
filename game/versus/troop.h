#pragma once
// One unit type on sale in a two-player side's army command: the same record as the
// single-player army command's (what it deploys, its price, its button image, and the button
// built for it at start-up); the unit it deploys carries a CharacterMultiplayer.

#include "game/shared/troop.h"

namespace cs {

using troop = Troop;

}  // namespace cs
