#pragma once
// The battle's mouse and keyboard controls, beside the touch ones: right-drag turns the camera,
// the wheel moves it along its view within bounds, the arrow keys and WASD pan through the
// on-screen arrows' flags (so their bounds hold), 1-9 choose a unit type, Tab switches deploy
// mode, B aims the bomb, F switches x1 / x2 speed, Escape pauses, R (or the reset button) puts the camera back where the scene had it,
// and H or "?" shows and hides the panel of these bindings.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"

namespace cs {

class DesktopControls : public Behaviour {
public:
    // ---- settings ----
    float turnSpeed = 0;    // factor on the pointer's movement for the camera's turn
    float zoomStep = 0;     // world units along the view per wheel notch
    float zoomNearest = 0;  // how far forward of the scene's framing the wheel may take the camera
    float zoomFarthest = 0; // how far back
    std::string unitButtons;  // path of the group of unit buttons, named by their index
    std::string bombButton;   // path of the bomb button
    std::string speedButton;  // path of the x1 / x2 button (key F)
    std::string pauseButton;  // path of the pause button (key Escape)
    ObjectRef helpPanel;      // the panel of bindings, hidden at start

    void start() override;
    void update() override;

    // Puts the camera back to the scene's framing. Bound to the reset button.
    void resetCamera();
    // Shows or hides the help panel.
    void toggleHelp();

    // ---- run-time state (registered for inspection) ----
    float zoom = 0;  // the wheel's movement along the view from the framing, within the bounds

private:
    void press_button(const std::string& path);
    Vec3 start_position_;
    Quat start_rotation_;
    Vec2 last_pointer_;
    bool have_start_ = false;
};

}  // namespace cs
