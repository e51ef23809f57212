#include "game/versus/versus_choice.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/versus/versus_match.h"

namespace cs {

void VersusChoice::play(const char* opponent) {
    VersusMatch::opponent = opponent;
    world().load_scene(versusScene);
}

void VersusChoice::openChoice() {
    if (SceneObject* p = choicePanel.get()) p->set_active(true);
}

void VersusChoice::closeChoice() {
    if (SceneObject* p = choicePanel.get()) p->set_active(false);
}

void VersusChoice::playComputer() { play("computer"); }
void VersusChoice::playFriend() { play("friend"); }

}  // namespace cs
