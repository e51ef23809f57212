#pragma once
// The on-screen controls of the single-player battle, on the scene object "Mobile": arrow buttons
// that pan the camera, the deploy-mode switch, the switch between drawing a selection box and
// ordering a move, and the class-level flags that decide what a tap on the battle ground means.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "game/shared/battle_state.h"

namespace cs {

// The flags camEnabled, deployMode and selectionModeMove are inherited from ControlsFlags.
class Mobile : public Behaviour, public BattleControls, public ControlsFlags {
public:
    // ---- settings ----
    float MoveSpeed = 0;      // pan speed, world units per second of game time
    std::string moveUnits;    // the switch button's image while a tap orders a move
    std::string selectUnits;  // the switch button's image while a tap starts a selection box

    void start() override;
    void update() override;

    // Bound to the press and release of the arrow buttons: "right", "left", "up" or "down".
    void moveCameraButtonDown(const std::string& direction);
    void moveCameraButtonUp(const std::string& direction);
    // Switches deploy mode; turning it on ends selection mode. Bound to the deploy button.
    void toggleDeployMode() override;
    // Switches what a tap in selection mode does (box or move order) and shows it on the switch
    // button. Bound to the "Switch selection mode button", which is shown only in selection mode.
    void switchSelectionMode();

    // ---- run-time state (registered for inspection) ----
    bool moveRight = false, moveLeft = false, moveUp = false, moveDown = false;
    ObjectRef buttons;  // "Buttons", the group of on-screen battle buttons
    ObjectRef cam;      // the main camera
    ObjectRef switchSelectionModeButton;  // "Switch selection mode button", in "Buttons"

private:
    void set_direction(const std::string& direction, bool held);
    void show_selection_mode_sprite();
};

}  // namespace cs
