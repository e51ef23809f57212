#include "game/controls/desktop_controls.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "game/controls/cam_controller.h"
#include "game/controls/mobile.h"

namespace cs {

namespace {
struct PanKey {
    const char* key;
    const char* direction;
};
constexpr PanKey kPanKeys[] = {{"left", "left"}, {"a", "left"}, {"right", "right"}, {"d", "right"},
                               {"up", "up"},     {"w", "up"},   {"down", "down"},   {"s", "down"}};
}  // namespace

void DesktopControls::start() {
    if (SceneObject* cam = world().main_camera().get()) {
        start_position_ = cam->local_position();
        start_rotation_ = cam->local_rotation();
        have_start_ = true;
    }
    if (SceneObject* help = helpPanel.get()) help->set_active(false);
    last_pointer_ = world().service<Input>().pointer_position();
}

void DesktopControls::update() {
    const Input& in = world().service<Input>();
    SceneObject* cam = world().main_camera().get();
    Vec2 pointer = in.pointer_position();
    Vec2 moved = pointer - last_pointer_;
    last_pointer_ = pointer;

    if (cam) {
        // Right-drag turns the camera, as one finger does.
        if (in.pointer_held(PointerButton::secondary) && !in.pointer_down(PointerButton::secondary) && moved != Vec2{})
            if (auto* cc = cam->get_component<CamController>()) cc->rotateCamera(moved.x * turnSpeed, -moved.y * turnSpeed);
        // The wheel moves the camera along its view, within the bounds around the framing.
        if (float w = in.wheel(); w != 0) {
            float next = std::clamp(zoom + w * zoomStep, -zoomFarthest, zoomNearest);
            cam->translate(cam->forward() * (next - zoom));
            zoom = next;
        }
    }

    // Keys pan through the arrows' flags: the controls' bounds and deploy-mode lock hold.
    if (ObjectRef m = world().find("Mobile"))
        if (auto* mobile = m->get_component<Mobile>())
            for (const PanKey& k : kPanKeys) {
                if (in.key_pressed(k.key)) mobile->moveCameraButtonDown(k.direction);
                if (in.key_released(k.key)) mobile->moveCameraButtonUp(k.direction);
            }

    for (int i = 1; i <= 9; ++i)
        if (in.key_pressed(std::to_string(i))) press_button(unitButtons + "/" + std::to_string(i - 1));
    if (in.key_pressed("tab"))
        if (ObjectRef m = world().find("Mobile"))
            if (auto* mobile = m->get_component<Mobile>()) mobile->toggleDeployMode();
    if (in.key_pressed("b")) press_button(bombButton);
    if (in.key_pressed("f")) press_button(speedButton);
    if (in.key_pressed("escape")) press_button(pauseButton);
    if (in.key_pressed("r")) resetCamera();
    if (in.key_pressed("h") || in.key_pressed("/")) toggleHelp();
}

void DesktopControls::press_button(const std::string& path) {
    ObjectRef b = world().find(path);
    auto* button = b ? b->get_component<UiButton>() : nullptr;
    if (!button) return;  // fewer unit types than the key's number, or no bomb in this battle
    if (button->is_clickable()) button->fire_click();
}

void DesktopControls::resetCamera() {
    SceneObject* cam = world().main_camera().get();
    if (!cam || !have_start_) return;
    cam->set_local_position(start_position_);
    cam->set_local_rotation(start_rotation_);
    zoom = 0;
    // The turn control takes its angles afresh from the framing.
    if (auto* cc = cam->get_component<CamController>()) cc->start();
}

void DesktopControls::toggleHelp() {
    if (SceneObject* help = helpPanel.get()) help->set_active(!help->active_self());
}

}  // namespace cs
