#pragma once
// The two-player battle's answer to the mouse and keyboard controls (DesktopControls, on the same
// object): each key works for the side in play, the side whose camera is in use (the side whose
// turn it is on a handed-over device, this game's own side in a network game), through the same
// operations as its touch controls: the arrow keys pan through the "Mobile multiplayer" arrows'
// flags, the deploy key presses "Deploy units button", the number keys press the side's own unit
// buttons, B its bomb button and Escape the "Pause button". Only shown, clickable buttons answer,
// as to a tap; while the battle waits on its pause panel or a hand-over, only the pause key does.
// This battle has no x2 speed.

#include "engine/core/behaviour.h"
#include "game/controls/desktop_actions.h"

namespace cs {

class VersusDesktopActions : public Behaviour, public DesktopActions {
public:
    void pan(const std::string& direction, bool held) override;
    void toggleDeploy() override;
    void chooseUnit(int index) override;
    void aimBomb() override;
    void pause() override;
};

}  // namespace cs
