#include "game/controls/mobile.h"

namespace cs {

bool Mobile::camEnabled = true;
bool Mobile::deployMode = false;
bool Mobile::selectionModeMove = false;

}  // namespace cs
