#include "game/controls/cam_controller.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace cs {

namespace {
constexpr float kPinchFactor = -0.005f;
constexpr float kTouchControlsTurnFactor = 0.2f;  // turning is slower with on-screen controls
}  // namespace

void CamController::start() {
    Vec3 e = object().local_rotation().to_euler();
    rotationY = e.y;
    // Euler angles come in [0, 360); the pitch is taken signed so that a camera tilted up a little
    // starts near 0 and not past the clamp.
    rotationX = e.x > 180 ? e.x - 360 : e.x;
    if (multiplayer && !turnInParent && object().position().x < 0) rotationY += 180;
}

void CamController::MobileCamera() {
    const auto& touches = world().service<Input>().touches();
    if (touches.size() == 1) {
        rotateCamera(touches[0].delta.x, -touches[0].delta.y);
    } else if (touches.size() == 2) {
        Vec2 p0 = touches[0].position, p1 = touches[1].position;
        Vec2 d0 = touches[0].delta, d1 = touches[1].delta;
        float before = ((p0 - d0) - (p1 - d1)).length();
        float now = (p0 - p1).length();
        // Spreading the fingers moves the camera forward, pinching moves it back.
        object().translate(object().forward() * (zoomSpeed * ((before - now) * kPinchFactor)));
    }
}

void CamController::rotateCamera(float mouseX, float mouseY) {
    bool touch_controls = world().find("Mobile") || world().find("Mobile multiplayer");
    float k = touch_controls ? kTouchControlsTurnFactor : 1.0f;
    rotationY += mouseSensitivity * mouseX * delta_time() * k;
    rotationX += mouseSensitivity * mouseY * delta_time() * k;
    rotationX = std::clamp(rotationX, -clampAngle, clampAngle);
    if (turnInParent) object().set_local_rotation(Quat::euler(rotationX, rotationY, 0));
    else object().set_rotation(Quat::euler(rotationX, rotationY, 0));
}

}  // namespace cs
