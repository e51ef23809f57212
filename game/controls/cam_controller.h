#pragma once
// The battle camera's touch control: one finger turns it, a two-finger pinch moves it along its
// own forward axis. Works on touches only and in every mode of the on-screen controls.

#include "engine/core/behaviour.h"

namespace cs {

class CamController : public Behaviour {
public:
    // ---- settings ----
    bool multiplayer = false;      // the two-player battle: a camera at negative x starts turned
    float zoomSpeed = 0;           // factor on the pinch movement
    float mouseSensitivity = 0;    // turning factor
    float clampAngle = 0;          // pitch bound in degrees on either side of 0
    // The camera hangs in a rig that carries its side's turn: angles are taken and set relative
    // to the rig, and no correction is made for the side.
    bool turnInParent = false;

    void start() override;
    void update() override { MobileCamera(); }

    // Reads this frame's touches: one finger turns, two fingers move the camera.
    void MobileCamera();
    // Adds a turn of the given touch movement in pixels: x drives the yaw, y the pitch.
    void rotateCamera(float mouseX, float mouseY);

    // ---- run-time state (registered for inspection) ----
    float rotationY = 0;  // yaw in degrees, never wrapped
    float rotationX = 0;  // pitch in degrees, within the clamp after every turn
};

}  // namespace cs
