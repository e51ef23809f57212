#pragma once
// The on-screen controls of the two-player battle, on the scene object "Mobile multiplayer": the
// deploy-mode switch, the switch between drawing a selection box and ordering selected units to
// the tapped point, the visibility of the button group, and the arrow buttons, which pan the
// camera in use along its rig (bounds on its local position) while `camEnabled` holds.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "game/shared/battle_state.h"

namespace cs {

class MobileMultiplayer : public Behaviour, public BattleControls {
public:
    // Kept across scene loads and not reset when a battle starts.
    static bool camEnabled;         // cleared in deploy and selection mode; panning needs it
    static bool deployMode;         // a press on the ground deploys the chosen unit
    static bool selectionModeMove;  // in selection mode a press orders the selected units there

    // ---- settings ----
    std::string moveUnits;    // image of the switch button while selectionModeMove holds
    std::string selectUnits;  // image of the switch button otherwise
    float MoveSpeed = 0;      // pan speed of the arrow buttons, world units per second; 0: none

    void start() override;
    void update() override;

    // Bound to the press and release of the arrow buttons: "right", "left", "up" or "down".
    void moveCameraButtonDown(const std::string& direction);
    void moveCameraButtonUp(const std::string& direction);
    // Switches deploy mode; turning it on ends selection mode. Bound to the deploy button.
    void toggleDeployMode() override;
    // Switches between selection box and move orders. Bound to "Switch selection mode button".
    void switchSelectionMode();

    // ---- run-time state (registered for inspection) ----
    bool moveRight = false, moveLeft = false, moveUp = false, moveDown = false;
    ObjectRef buttons;                    // "Buttons"
    ObjectRef switchSelectionModeButton;  // "Switch selection mode button"

private:
    void pan();
    void set_direction(const std::string& direction, bool held);
};

}  // namespace cs
