#include "game/controls/desktop_controls.h"

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/controls/cam_controller.h"
#include "game/controls/mobile.h"
#include "game/shared/battle_state.h"

namespace cs {

namespace {
// The direction must be one of the words Mobile::set_direction() compares with; any other word
// sets no flag there.
struct PanKey {
    const char* key;
    const char* direction;
};
constexpr PanKey kPanKeys[] = {{"left", "left"}, {"a", "left"}, {"right", "right"}, {"d", "right"},
                               {"up", "up"},     {"w", "up"},   {"down", "down"},   {"s", "down"}};
}  // namespace

void DesktopControls::start() {
    framing();  // the scene's framing of the camera in use at the start
    if (SceneObject* help = helpPanel.get()) help->set_active(false);
    // Gives the first update() a real position to measure the pointer's movement from.
    last_pointer_ = world().service<Input>().pointer_position();
}

// The result points into framings_, so use it before the next call, which may erase entries or
// grow the vector.
DesktopControls::Framing* DesktopControls::framing() {
    SceneObject* cam = world().main_camera().get();
    if (!cam) return nullptr;
    framings_.erase(std::remove_if(framings_.begin(), framings_.end(), [](const Framing& f) { return !f.camera.exists(); }),
                    framings_.end());
    for (Framing& f : framings_)
        if (f.camera.get() == cam) return &f;
    // Zoom 0 stands for the pose found here, so the camera must not have been moved by these
    // controls before.
    framings_.push_back({cam->ref(), cam->local_position(), cam->local_rotation(), 0});
    return &framings_.back();
}

// Skips this component, which is a DesktopActions too and could be found ahead of the other one.
// update() asks again each frame, so enabling or disabling the other component takes effect at
// once.
DesktopActions& DesktopControls::actions() {
    for (const auto& c : object().components())
        if (c.get() != this && c->enabled())
            if (auto* a = c->as<DesktopActions>()) return *a;
    return *this;
}

void DesktopControls::update() {
    const Input& in = world().service<Input>();
    Vec2 pointer = in.pointer_position();
    Vec2 moved = pointer - last_pointer_;
    last_pointer_ = pointer;

    if (Framing* f = framing()) {
        SceneObject* cam = f->camera.get();
        // Right-drag turns the camera, as one finger does.
        if (in.pointer_held(PointerButton::secondary) && !in.pointer_down(PointerButton::secondary) && moved != Vec2{})
            if (auto* cc = cam->get_component<CamController>()) cc->rotateCamera(moved.x * turnSpeed, -moved.y * turnSpeed);
        // The wheel moves the camera along its view, within the bounds around the framing.
        if (float w = in.wheel(); w != 0) {
            float next = std::clamp(f->zoom + w * zoomStep, -zoomFarthest, zoomNearest);
            cam->translate(cam->forward() * (next - f->zoom));
            f->zoom = next;
        }
        zoom = f->zoom;
    }

    DesktopActions& act = actions();
    for (const PanKey& k : kPanKeys) {
        if (in.key_pressed(k.key)) act.pan(k.direction, true);
        if (in.key_released(k.key)) act.pan(k.direction, false);
    }
    for (int i = 1; i <= 9; ++i)
        if (in.key_pressed(std::to_string(i))) act.chooseUnit(i - 1);
    if (!deployKey.empty() && in.key_pressed(deployKey)) act.toggleDeploy();
    if (in.key_pressed("b")) act.aimBomb();
    if (in.key_pressed("f")) act.toggleSpeed();
    // Escape closes the topmost overlay first: the help panel (drawn over every other panel),
    // then the battle's own (the pause panel), and opens the pause panel when none is up.
    if (in.key_pressed("escape")) {
        if (SceneObject* help = helpPanel.get(); help && help->shown()) help->set_active(false);
        else act.pause();
    }
    if (in.key_pressed("r")) resetCamera();
    if (in.key_pressed("h") || in.key_pressed("/")) toggleHelp();
}

// ---- the single-player battle: keys pan through the arrows' flags (the controls' bounds and
// deploy-mode lock hold) and press the battle's buttons ----

void DesktopControls::pan(const std::string& direction, bool held) {
    if (ObjectRef m = world().find("Mobile"))
        if (auto* mobile = m->get_component<Mobile>()) {
            if (held) mobile->moveCameraButtonDown(direction);
            else mobile->moveCameraButtonUp(direction);
        }
}

void DesktopControls::toggleDeploy() {
    if (ObjectRef m = world().find("Mobile"))
        if (auto* mobile = m->get_component<Mobile>()) mobile->toggleDeployMode();
}

void DesktopControls::chooseUnit(int index) { press_button(unitButtons + "/" + std::to_string(index)); }
void DesktopControls::aimBomb() { press_button(bombButton); }
void DesktopControls::toggleSpeed() { press_button(speedButton); }
void DesktopControls::pause() {
    // A result panel is not closed by a key, and no pause panel opens behind it.
    if (BattleFlags::victory || BattleFlags::gameOver) return;
    if (ObjectRef resume = world().find(resumeButton); resume && resume->shown()) press_shown_button(world(), resume.get());
    else press_button(pauseButton);
}

void DesktopControls::press_button(const std::string& path) {
    // Fewer unit types than the key's number, or no bomb in this battle: nothing.
    if (ObjectRef b = world().find(path)) press_shown_button(world(), b.get());
}

void DesktopControls::resetCamera() {
    Framing* f = framing();
    if (!f) return;
    SceneObject* cam = f->camera.get();
    cam->set_local_position(f->position);
    cam->set_local_rotation(f->rotation);
    // Were the old zoom kept, the next wheel notch would be counted from it and the bounds would
    // no longer be centred on the framing.
    f->zoom = zoom = 0;
    // The turn control takes its angles afresh from the framing.
    if (auto* cc = cam->get_component<CamController>()) cc->start();
}

void DesktopControls::toggleHelp() {
    if (SceneObject* help = helpPanel.get()) help->set_active(!help->active_self());
}

}  // namespace cs
