#pragma once
// The on-screen controls of the single-player battle, on the scene object "Mobile": arrow buttons
// that pan the camera, the deploy-mode switch, and the class-level flags that decide what a tap
// on the battle ground means (deploy, or in selection mode draw a box or order a move).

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
    std::string moveUnits;    // images for a selection-mode switch; not shown in this battle
    std::string selectUnits;

    void start() override;
    void update() override;

    // Bound to the press and release of the arrow buttons: "right", "left", "up" or "down".
    void moveCameraButtonDown(const std::string& direction);
    void moveCameraButtonUp(const std::string& direction);
    // Switches deploy mode; turning it on ends selection mode. Bound to the deploy button.
    void toggleDeployMode() override;
    // The single-player controls offer no move-order switch: this does nothing.
    void switchSelectionMode() {}

    // ---- run-time state (registered for inspection) ----
    bool moveRight = false, moveLeft = false, moveUp = false, moveDown = false;
    ObjectRef buttons;  // "Buttons", the group of on-screen battle buttons
    ObjectRef cam;      // the main camera

private:
    void set_direction(const std::string& direction, bool held);
};

}  // namespace cs
