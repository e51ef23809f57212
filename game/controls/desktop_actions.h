#pragma once
// What the battle's mouse and keyboard controls reach besides the camera, as each battle carries
// it out: the single-player battle through its buttons and on-screen controls (DesktopControls
// itself), the two-player battle through the side in play (a component beside DesktopControls).

#include <string>

namespace cs {

class SceneObject;
class World;

class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    // An arrow key went down (`held`) or up: "left", "right", "up" or "down", as the on-screen arrows.
    virtual void pan(const std::string& direction, bool held) = 0;
    // Deploy mode on or off.
    virtual void toggleDeploy() = 0;
    // The unit type of that 0-based index; nothing for a type the battle does not have.
    virtual void chooseUnit(int index) = 0;
    // Starts aiming the bomb, when it is loaded.
    virtual void aimBomb() = 0;
    // x1 / x2 speed and pause, where the battle has them.
    virtual void toggleSpeed() {}
    virtual void pause() {}
};

// Presses a button from the keyboard as a click on it would: only a shown, clickable button, which
// becomes the selected element (as a pointer press makes it) before its click runs. False when
// there is no such button.
bool press_shown_button(World& world, SceneObject* button);

}  // namespace cs
