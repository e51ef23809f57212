#pragma once
// The battle's mouse and keyboard controls, beside the touch ones: right-drag turns the camera,
// the wheel moves it along its view within bounds, the arrow keys and WASD pan through the
// on-screen arrows' flags (so their bounds hold), 1-9 choose a unit type, the deploy key (Tab)
// switches deploy mode, B aims the bomb, F switches x1 / x2 speed, Escape closes the topmost panel
// (the help, then the pause panel) or else pauses, R (or the reset button) puts the camera back
// where the scene had it, and H or "?" shows and hides the panel of these bindings.
//
// The camera is the one in use, each with its own framing and zoom (the two-player battle hands
// the device over between two cameras). The battle's own operations go to a DesktopActions
// component on this object when there is one (the two-player battle's); without one this
// behaviour carries them out itself, through the single-player battle's buttons and controls.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "game/controls/desktop_actions.h"

namespace cs {

class DesktopControls : public Behaviour, public DesktopActions {
public:
    // ---- settings ----
    float turnSpeed = 0;    // factor on the pointer's movement for the camera's turn
    float zoomStep = 0;     // world units along the view per wheel notch
    float zoomNearest = 0;  // how far forward of the scene's framing the wheel may take the camera
    float zoomFarthest = 0; // how far back
    std::string deployKey = "tab";  // switches deploy mode
    std::string unitButtons;  // path of the group of unit buttons, named by their index
    std::string bombButton;   // path of the bomb button
    std::string speedButton;  // path of the x1 / x2 button (key F)
    std::string pauseButton;  // path of the pause button (key Escape)
    std::string resumeButton; // path of the pause panel's resume button (key Escape while it is up)
    ObjectRef helpPanel;      // the panel of bindings, hidden at start

    void start() override;
    void update() override;

    // Puts the camera in use back to the scene's framing. Bound to the reset button.
    void resetCamera();
    // Shows or hides the help panel.
    void toggleHelp();

    // ---- the single-player battle's operations ----
    void pan(const std::string& direction, bool held) override;
    void toggleDeploy() override;
    void chooseUnit(int index) override;
    void aimBomb() override;
    void toggleSpeed() override;
    void pause() override;

    // ---- run-time state (registered for inspection) ----
    float zoom = 0;  // the wheel's movement of the camera in use from its framing, within the bounds

private:
    struct Framing {
        ObjectRef camera;
        Vec3 position;
        Quat rotation;
        float zoom = 0;
    };
    // The framing of the camera in use, taken the first time it is seen; nullptr without one.
    Framing* framing();
    DesktopActions& actions();
    void press_button(const std::string& path);

    std::vector<Framing> framings_;
    Vec2 last_pointer_;
};

}  // namespace cs
