#include "game/controls/mobile.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/shared/battle_state.h"

namespace cs {

namespace {
// Pan bounds on the camera's local position: z for left and right, y for up and down.
constexpr float kLeftBound = 90, kRightBound = -90;
constexpr float kUpBound = 26, kDownBound = -6;
}  // namespace

void Mobile::start() {
    deployMode = false;
    camEnabled = true;
    cam = world().main_camera();
    buttons = world().find("Buttons");
    if (!buttons) Log::error("Mobile: no scene object \"Buttons\"");
    switchSelectionModeButton = world().find("Switch selection mode button");
    // The flag outlives the battle: the button starts out showing the mode in force.
    show_selection_mode_sprite();
}

void Mobile::update() {
    if (camEnabled) {
        if (SceneObject* c = cam.get()) {
            // Each step reads the local position afresh; the bound is tested before the step, so
            // the last step may carry the camera just past it.
            float step = MoveSpeed * delta_time();
            if (moveLeft && c->local_position().z < kLeftBound) c->translate(c->right() * -step);
            if (moveRight && c->local_position().z > kRightBound) c->translate(c->right() * step);
            if (moveUp && c->local_position().y < kUpBound) c->translate(c->up() * step);
            if (moveDown && c->local_position().y > kDownBound) c->translate(c->up() * -step);
        }
    }
    if (SceneObject* b = buttons.get()) b->set_active(!BattleFlags::victory && !BattleFlags::gameOver);
    // Box or move is a choice within selection mode, so its switch is offered only there.
    if (SceneObject* s = switchSelectionModeButton.get()) s->set_active(ArmyCommandFlags::selectionMode);
}

void Mobile::switchSelectionMode() {
    selectionModeMove = !selectionModeMove;
    show_selection_mode_sprite();
}

void Mobile::show_selection_mode_sprite() {
    SceneObject* s = switchSelectionModeButton.get();
    if (auto* image = s ? s->get_component<UiImage>() : nullptr) image->sprite = selectionModeMove ? moveUnits : selectUnits;
}

void Mobile::set_direction(const std::string& direction, bool held) {
    if (direction == "right") moveRight = held;
    if (direction == "left") moveLeft = held;
    if (direction == "up") moveUp = held;
    if (direction == "down") moveDown = held;
}

void Mobile::moveCameraButtonDown(const std::string& direction) { set_direction(direction, true); }
void Mobile::moveCameraButtonUp(const std::string& direction) { set_direction(direction, false); }

void Mobile::toggleDeployMode() {
    deployMode = !deployMode;
    SceneObject* marker = nullptr;
    if (ObjectRef b = world().find("Deploy units button"); b && !b->children().empty()) marker = b->children()[0];
    if (deployMode) {
        if (marker) marker->set_active(true);
        if (ArmyCommandFlags::selectionMode) {
            ObjectRef m = world().find("Manager");
            if (auto* command = m ? m->get_component<ArmyCommand>() : nullptr) command->selectCharacters();
        }
        camEnabled = false;  // last: ending selection mode turned it back on
    } else {
        if (marker) marker->set_active(false);
        camEnabled = true;
    }
}

}  // namespace cs
