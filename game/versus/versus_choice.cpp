#include "game/versus/versus_choice.h"

#include "engine/core/world.h"
#include "game/versus/versus_match.h"

namespace cs {

void VersusChoice::play(const char* opponent) {
    VersusMatch::opponent = opponent;
    world().load_scene(versusScene);
}

void VersusChoice::playComputer() { play("computer"); }
void VersusChoice::playFriend() { play("friend"); }

}  // namespace cs
