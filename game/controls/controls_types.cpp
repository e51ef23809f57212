/*
 * Makes the battle's three control behaviours known by name to the global type registry, each with
 * its tunable values, its run-time fields and the methods callable by name. Floats that tune a
 * control go in as settings, while strings, switches and object references go in as options. The
 * strings are the names under which members are reached, so renaming a C++ member need not change
 * them.
 */
#include "game/controls/controls_types.h"

#include "engine/core/type_registry.h"
#include "game/controls/cam_controller.h"
#include "game/controls/desktop_controls.h"
#include "game/controls/mobile.h"

namespace cs {

void register_controls_types() {
    auto& r = TypeRegistry::global();

    // The three object references are state because start() looks them up again and overwrites
    // earlier values.
    r.add<Mobile>("Mobile")
        .setting("MoveSpeed", &Mobile::MoveSpeed)
        .option("moveUnits", &Mobile::moveUnits)
        .option("selectUnits", &Mobile::selectUnits)
        .state("moveRight", &Mobile::moveRight)
        .state("moveLeft", &Mobile::moveLeft)
        .state("moveUp", &Mobile::moveUp)
        .state("moveDown", &Mobile::moveDown)
        .state("buttons", &Mobile::buttons)
        .state("cam", &Mobile::cam)
        .state("switchSelectionModeButton", &Mobile::switchSelectionModeButton)
        .op("moveCameraButtonDown", &Mobile::moveCameraButtonDown)
        .op("moveCameraButtonUp", &Mobile::moveCameraButtonUp)
        .op("toggleDeployMode", &Mobile::toggleDeployMode)
        .op("switchSelectionMode", &Mobile::switchSelectionMode);

    // Both zoom bounds are distances of 0 or more: with zoomNearest 5 and zoomFarthest 10, the
    // wheel keeps zoom within -10 to 5. The registered zoom only mirrors the current camera's
    // framing, so writing it moves nothing.
    r.add<DesktopControls>("DesktopControls")
        .setting("turnSpeed", &DesktopControls::turnSpeed)
        .setting("zoomStep", &DesktopControls::zoomStep)
        .setting("zoomNearest", &DesktopControls::zoomNearest)
        .setting("zoomFarthest", &DesktopControls::zoomFarthest)
        .option("deployKey", &DesktopControls::deployKey)
        .option("unitButtons", &DesktopControls::unitButtons)
        .option("bombButton", &DesktopControls::bombButton)
        .option("speedButton", &DesktopControls::speedButton)
        .option("pauseButton", &DesktopControls::pauseButton)
        .option("resumeButton", &DesktopControls::resumeButton)
        .option("helpPanel", &DesktopControls::helpPanel)
        .state("zoom", &DesktopControls::zoom)
        .op("resetCamera", &DesktopControls::resetCamera)
        .op("toggleHelp", &DesktopControls::toggleHelp);

    // A clampAngle left at 0 pins the pitch level at the first turn. update() already runs
    // MobileCamera every frame, so an extra call applies the same touches twice.
    r.add<CamController>("CamController")
        .option("multiplayer", &CamController::multiplayer)
        .setting("zoomSpeed", &CamController::zoomSpeed)
        .setting("mouseSensitivity", &CamController::mouseSensitivity)
        .setting("clampAngle", &CamController::clampAngle)
        .option("turnInParent", &CamController::turnInParent)
        .state("rotationY", &CamController::rotationY)
        .state("rotationX", &CamController::rotationX)
        .op("MobileCamera", &CamController::MobileCamera);
}

}  // namespace cs
