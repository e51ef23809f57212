/*
 * Loads a JSON scene into a World of its own and lets a test drive it with pointer moves and fixed
 * frames. Button bindings in the scene text name an object, a behaviour and an operation; those
 * operations are methods of the probe, which writes each call down as a string, while pointer
 * events reaching a probe are only counted. A test moves the pointer or presses through the input
 * service, steps the world, and then compares the probe's records.
 */
#pragma once
// A small interface scene for the widget tests, and a probe behaviour that records what reaches it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input.h"
#include "engine/scene/content_library.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_events.h"
#include "support/must.h"

namespace cs::uitest {

// Rectangles equal to within a thousandth of a pixel.
inline ::testing::AssertionResult near(const Rect& a, const Rect& b) {
    // The comparison is strict and is false for NaN, so a rectangle holding a NaN is never near
    // another one, not even itself.
    auto close = [](float x, float y) { return std::abs(x - y) < 1e-3f; };
    if (close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) && close(a.height, b.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                         << ") is not (" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

// Keeps two separate records: bound operations go into calls, pointer events into the counters. In
// kScene the Fire button has a probe of its own, but its click binding names Target, so "Hit fire"
// appears in Target's calls and not in Fire's.
class Probe : public Behaviour, public PointerHandler {
public:
    // Oldest first, each entry being the operation's name, a space and the argument: the Arrow's
    // press binding, Down with "up", gives "Down up".
    std::vector<std::string> calls;
    int enters = 0, exits = 0, downs = 0, ups = 0, clicks = 0;
    bool draw_box = false;
    GuiStyle style;

    void Hit(const std::string& s) { calls.push_back("Hit " + s); }
    void Pick(int i) { calls.push_back("Pick " + std::to_string(i)); }
    void Down(const std::string& s) { calls.push_back("Down " + s); }
    void Up(const std::string& s) { calls.push_back("Up " + s); }

    void on_pointer_enter() override { ++enters; }
    void on_pointer_exit() override { ++exits; }
    void on_pointer_down() override { ++downs; }
    void on_pointer_up() override { ++ups; }
    void on_pointer_click() override { ++clicks; }
    void on_gui() override {
        // Off unless a test sets draw_box, so other tests get no extra box; the text carries the
        // owner's name, as in "box of Fire".
        if (draw_box) world().service<Gui>().box({10, 20, 30, 40}, "box of " + object().name(), style);
    }

    // Scene text finds the probe as "UiProbe", both as a component type and as a binding's
    // behaviour, and finds the methods by the strings given here. Renaming one of these strings
    // means changing kScene too.
    static void register_type() {
        TypeRegistry::global()
            .add<Probe>("UiProbe")
            .option("style", &Probe::style)
            .op("Hit", &Probe::Hit)
            .op("Pick", &Probe::Pick)
            .op("Down", &Probe::Down)
            .op("Up", &Probe::Up);
    }
};

// On an 800 x 600 screen:
//   Panel  (0, 0, 400, 600)   left half, an image
//   Fire   (150, 275, 100, 50) a button in the panel's middle, with a label and a probe
//   Arrow  (710, 10, 80, 80)   a button at the bottom right with press and release bindings
//   Target                     not a widget; its probe takes the bound operations
inline const char* kScene = R"({"objects": [
  {"name": "Screen", "components": [{"type": "UiScreen"}], "children": [
    {"name": "Panel", "components": [{"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [0.5, 1], "size": [0, 0]},
                                     {"type": "UiImage", "sprite": "panel"}],
     "children": [
       {"name": "Fire", "components": [{"type": "UiLayout", "size": [100, 50]},
          {"type": "UiButton", "click": [{"object": "Target", "behaviour": "UiProbe", "operation": "Hit", "arg": "fire"}]},
          {"type": "UiProbe"}],
        "children": [{"name": "Label", "components": [{"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [1, 1], "size": [0, 0]},
                                                     {"type": "UiLabel", "text": "Fire!"}]}]}]},
    {"name": "Arrow", "components": [{"type": "UiLayout", "anchorLow": [1, 0], "anchorHigh": [1, 0], "pivot": [1, 0],
                                      "offset": [-10, 10], "size": [80, 80]},
       {"type": "UiButton",
        "press": [{"object": "Target", "behaviour": "UiProbe", "operation": "Down", "arg": "up"}],
        "release": [{"object": "Target", "behaviour": "UiProbe", "operation": "Up", "arg": "up"}]}]}]},
  {"name": "Target", "components": [{"type": "UiProbe"}]}]})";

// Parsing happens in the constructor and its outcome is kept in loaded, so a test should check
// that flag before it looks anything up.
struct UiScene {
    World world;
    // The folder is not meant to exist: the scene comes from the text passed to the constructor.
    ContentLibrary content{"/nonexistent"};
    bool loaded = false;

    explicit UiScene(const char* text = kScene) {
        // Both registrations come before the load because the scene text refers to component types
        // by name.
        register_engine_types();
        Probe::register_type();
        // The rectangles listed above kScene follow from this size: the Arrow's right edge is at
        // 800 - 10 = 790, and with a width of 80 its left edge is at 710.
        world.set_screen_size({800, 600});
        loaded = content.load_scene_text(world, text, "ui.json");
    }
    SceneObject& get(const std::string& name) { return test::must(world.find(name).get(), name); }
    template <class T>
    T& component(const std::string& name) {
        return test::must(get(name).get_component<T>(), name + "'s component");
    }
    Input& input() { return world.service<Input>(); }
    UiEvents& events() { return world.service<UiEvents>(); }
    void step(int frames = 1) {
        // A sixtieth of a second per frame, so step(30) advances the world by about half a second.
        for (int i = 0; i < frames; ++i) world.step(1.0f / 60.0f);
    }
    // Moves the pointer there and runs a frame.
    void hover(Vec2 p) {
        // The pointer moves before the step, so the frame that runs already sees the new position.
        input().move_pointer(p);
        step();
    }
};

}  // namespace cs::uitest
