#include "game/versus/mobile_multiplayer.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/versus_link.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/versus_side.h"

namespace cs {

namespace {
// Pan bounds on the camera's local position in its rig: z along the field, y for height.
constexpr float kLeftBound = 90, kRightBound = -90;
constexpr float kUpBound = 26, kDownBound = -6;
constexpr Color kDeployOnTint{1, 0, 0, 1};
}  // namespace

bool MobileMultiplayer::camEnabled = true;
bool MobileMultiplayer::deployMode = false;
bool MobileMultiplayer::selectionModeMove = false;

void MobileMultiplayer::start() {
    // Hidden ones too: the switch shows only in selection mode.
    switchSelectionModeButton = find_including_hidden(world(), "Switch selection mode button");
    buttons = find_including_hidden(world(), "Buttons");
    if (!buttons) Log::error("MobileMultiplayer: no scene object \"Buttons\"");
}

void MobileMultiplayer::update() {
    size_t sides = world().find_all<GameManagerMultiplayer>().size();
    if (sides == 2) {
        if (SceneObject* b = buttons.get()) b->set_active(!GameManagerMultiplayer::battleEnded);
        if (SceneObject* s = switchSelectionModeButton.get()) s->set_active(CharacterManagerMultiplayer::selectionMode);
    } else if (SceneObject* b = buttons.get()) {
        b->set_active(false);
    }
    if (camEnabled) pan();
}

void MobileMultiplayer::pan() {
    SceneObject* c = world().main_camera().get();
    if (!c || MoveSpeed <= 0) return;
    // Each step reads the local position afresh; the bound is tested before the step, so the
    // last step may carry the camera just past it.
    float step = MoveSpeed * delta_time();
    if (moveLeft && c->local_position().z < kLeftBound) c->translate(c->right() * -step);
    if (moveRight && c->local_position().z > kRightBound) c->translate(c->right() * step);
    if (moveUp && c->local_position().y < kUpBound) c->translate(c->up() * step);
    if (moveDown && c->local_position().y > kDownBound) c->translate(c->up() * -step);
}

void MobileMultiplayer::set_direction(const std::string& direction, bool held) {
    if (direction == "right") moveRight = held;
    if (direction == "left") moveLeft = held;
    if (direction == "up") moveUp = held;
    if (direction == "down") moveDown = held;
}

void MobileMultiplayer::moveCameraButtonDown(const std::string& direction) { set_direction(direction, true); }
void MobileMultiplayer::moveCameraButtonUp(const std::string& direction) { set_direction(direction, false); }

void MobileMultiplayer::toggleDeployMode() {
    deployMode = !deployMode;
    ObjectRef b = world().find("Deploy units button");
    auto* image = b ? b->get_component<UiImage>() : nullptr;
    if (deployMode) {
        if (image) image->color = kDeployOnTint;
        if (CharacterManagerMultiplayer::selectionMode) {
            // The army command of the side in play ends selection mode.
            CharacterManagerMultiplayer* cm = CharacterManagerMultiplayer::in_play(world());
            if (!cm)
                if (ObjectRef side = world().find("GameManagerMultiplayer"))
                    cm = side->get_component<CharacterManagerMultiplayer>();
            if (cm) cm->selectCharacters();
        }
        camEnabled = false;  // last: ending selection mode turned it back on
    } else {
        if (image) image->color = Color::white();
        camEnabled = true;
    }
    if (VersusLink* link = VersusLink::active; link && link->remote()) link->send_modes();
}

void MobileMultiplayer::switchSelectionMode() {
    selectionModeMove = !selectionModeMove;
    SceneObject* s = switchSelectionModeButton.get();
    if (auto* image = s ? s->get_component<UiImage>() : nullptr) image->sprite = selectionModeMove ? moveUnits : selectUnits;
}

}  // namespace cs
