/*
 * Translates desktop keys into presses of the battle's own touch controls, so both ways of playing
 * go through the same buttons. Controls shared by the sides are looked up by object name, and a
 * side's own buttons through the army command in play. Orders are dropped while the battle is
 * interrupted; pausing is not.
 */
#include "game/versus/versus_desktop_actions.h"

#include "engine/core/world.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "game/versus/versus_pause.h"

namespace cs {

namespace {
// The army command of the side in play (with no camera in use, as in bare tests, the first one).
CharacterManagerMultiplayer* command_in_play(World& world) {
    for (CharacterManagerMultiplayer* cm : world.find_all<CharacterManagerMultiplayer>())
        if (cm->in_play()) return cm;
    return nullptr;
}
}  // namespace

void VersusDesktopActions::pan(const std::string& direction, bool held) {
    // Only the press is blocked. A release must still pass, or an arrow held when the pause begins
    // would keep its flag set.
    if (held && versus_interrupted(world())) return;
    if (ObjectRef m = world().find("Mobile multiplayer"))
        if (auto* mobile = m->get_component<MobileMultiplayer>()) {
            if (held) mobile->moveCameraButtonDown(direction);
            else mobile->moveCameraButtonUp(direction);
        }
}

void VersusDesktopActions::toggleDeploy() {
    if (versus_interrupted(world())) return;
    if (ObjectRef b = world().find("Deploy units button")) press_shown_button(world(), b.get());
}

void VersusDesktopActions::chooseUnit(int index) {
    CharacterManagerMultiplayer* cm = command_in_play(world());
    if (versus_interrupted(world())) return;
    // `index` counts from 0: with four troops, 0 to 3 are taken and 4 is ignored.
    if (!cm || index < 0 || static_cast<size_t>(index) >= cm->troops.size()) return;
    press_shown_button(world(), cm->troops[static_cast<size_t>(index)].button.object().get());
}

void VersusDesktopActions::aimBomb() {
    if (versus_interrupted(world())) return;
    if (CharacterManagerMultiplayer* cm = command_in_play(world()))
        press_shown_button(world(), cm->bombButton.get());
}

}  // namespace cs

namespace cs {

// Has no interruption check, so the key still reaches the button while the pause panel is up.
void VersusDesktopActions::pause() {
    if (ObjectRef b = world().find("Pause button")) press_shown_button(world(), b.get());
}

}  // namespace cs
