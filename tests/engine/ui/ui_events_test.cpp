/*
 * Drives simulated pointer input through world steps and checks what the UI event system makes of
 * it: which widget is hit, which one takes the event, and which bound operations run. Probe
 * components record the calls and events they receive, and most tests compare those records. Input
 * is queued first and takes effect in the following step, so a press and its release need a step
 * each. The last tests send clicks from a scenario and check that a faulty binding does not stop
 * the ones after it.
 */
#include <gtest/gtest.h>

#include "app/scenario.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "support/ui_test_scene.h"

namespace cs {
namespace {

using uitest::Probe;
using uitest::UiScene;

class UiEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.loaded) << s.content.last_error(); }
    // A press at `p` this frame and a release at `release` the next.
    void press_release(Vec2 p, Vec2 release) {
        // The step between the two calls puts them in separate frames, as a real tap would be.
        s.input().press(PointerButton::primary, p);
        s.step();
        s.input().release(PointerButton::primary, release);
        s.step();
    }
    Probe& target() { return s.component<Probe>("Target"); }
    UiScene s;
    // On the 800 x 600 screen, Fire covers x 150 to 250 and y 275 to 325, and Arrow covers x 710
    // to 790 and y 10 to 90, so these are their centres. `empty` lies right of Panel, which ends
    // at x 400.
    const Vec2 fire{200, 300}, arrow{750, 50}, empty{600, 300};
};

TEST_F(UiEventsTest, PointerOverWidgetsAndNotOverEmptyScreen) {
    struct Case {
        const char* name;
        Vec2 point;
        const char* topmost;  // nullptr: over no widget
    };
    // The two edge cases fix the rule that a rectangle holds its left edge but not its right one:
    // x 710 is inside Arrow, x 790 is not.
    const Case cases[] = {
        {"button over its panel", fire, "Fire"},
        {"panel alone", {50, 50}, "Panel"},
        {"empty right half", empty, nullptr},
        {"arrow button", arrow, "Arrow"},
        {"right edge of the arrow is outside", {790, 50}, nullptr},
        {"left edge of the arrow is inside", {710, 50}, "Arrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.hover(c.point);
        SceneObject* hit = s.events().widget_at(c.point);
        EXPECT_EQ(s.events().is_pointer_over_ui(), c.topmost != nullptr);
        EXPECT_EQ(hit ? hit->name() : std::string("none"), c.topmost ? c.topmost : "none");
    }

    // Hidden widgets, and panels that let the pointer through, are not found.
    s.hover(fire);
    // No step runs between these changes and the checks, so the answer has to follow the objects'
    // present state and not that of the last frame.
    SceneObject& panel = s.get("Panel");
    panel.set_active(false);
    EXPECT_FALSE(s.events().is_pointer_over_ui());
    panel.set_active(true);
    auto* group = panel.add_component<UiPanel>();
    // The pointer is over Fire, a child of this panel, so the setting has to reach the children as
    // well as the panel itself.
    group->blocks_pointer = false;
    EXPECT_FALSE(s.events().is_pointer_over_ui());
    group->blocks_pointer = true;
    EXPECT_TRUE(s.events().is_pointer_over_ui());
}

TEST_F(UiEventsTest, LaterSiblingsAndChildrenAreOnTop) {
    // A second button laid over the first, added later: it is drawn after, so it is on top.
    SceneObject* cover = s.world.create("Cover", &s.get("Panel"));
    // Centred in Panel, it covers x 190 to 210 and y 290 to 310. That hides Fire at (200, 300) but
    // leaves it uncovered at (160, 280), the other point checked.
    cover->add_component<UiLayout>()->size = {20, 20};
    cover->add_component<UiImage>();
    EXPECT_EQ(s.events().widget_at(fire)->name(), "Cover");
    EXPECT_EQ(s.events().widget_at({160, 280})->name(), "Fire");
    // The button's label lets the pointer through; made a target, it is on top of its button,
    // and the button (its nearest parent with a handler) still takes the events.
    s.component<UiLabel>("Label").pointer_target = true;
    EXPECT_EQ(s.events().widget_at({160, 280})->name(), "Label");
    EXPECT_EQ(s.events().target_at({160, 280})->name(), "Fire");
}

TEST_F(UiEventsTest, ClickCallsTheBoundOperationOnlyWhileTheButtonIsEnabled) {
    struct Case {
        const char* name;
        bool clickable, component_enabled;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"enabled", true, true, {"Hit fire"}},
        {"not clickable", false, true, {}},
        {"component disabled", true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene, so the calls, the click count and the selection all start
        // fresh.
        UiScene sc;
        auto& button = sc.component<UiButton>("Fire");
        button.clickable = c.clickable;
        button.set_enabled(c.component_enabled);
        int code_clicks = 0;
        // Handlers added in code run besides the bindings from the scene data, so one click must
        // reach both.
        button.add_click_handler([&] { ++code_clicks; });
        sc.input().press(PointerButton::primary, fire);
        sc.step();
        sc.input().release(PointerButton::primary, fire);
        sc.step();
        // Either switch alone turns off the click, the selection and the normal tint together.
        bool on = c.clickable && c.component_enabled;
        EXPECT_EQ(sc.component<Probe>("Target").calls, c.want);
        EXPECT_EQ(code_clicks, on ? 1 : 0);
        EXPECT_EQ(button.clicks, on ? 1 : 0);
        EXPECT_EQ(sc.events().selected() == &sc.get("Fire"), on);
        EXPECT_EQ(button.tint(), on ? button.tint_normal : button.tint_disabled);
    }
}

TEST_F(UiEventsTest, ReleaseAwayFromThePressedButtonIsNoClick) {
    press_release(fire, empty);
    EXPECT_TRUE(target().calls.empty());
    press_release(empty, fire);  // pressed elsewhere, released over it
    EXPECT_TRUE(target().calls.empty());
    EXPECT_EQ(s.component<Probe>("Fire").clicks, 0);
    // Shows that the binding does work, so the empty results above come from where the pointer was
    // released or pressed.
    press_release(fire, fire);
    EXPECT_EQ(target().calls, std::vector<std::string>{"Hit fire"});
}

TEST_F(UiEventsTest, PressAndReleaseBindingsTakeTheirArgument) {
    s.input().press(PointerButton::primary, arrow);
    s.step();
    // Probe records the operation's name followed by its argument: operation "Down" with argument
    // "up".
    EXPECT_EQ(target().calls, std::vector<std::string>{"Down up"});
    EXPECT_TRUE(s.component<UiButton>("Arrow").pressed);
    s.input().move_pointer(empty);  // held while sliding off: released where the finger leaves
    s.step(3);
    s.input().release(PointerButton::primary, empty);
    s.step();
    // The release happened over empty screen, yet Arrow gets its "Up", and just once. A button
    // that missed it would stay pressed.
    EXPECT_EQ(target().calls, (std::vector<std::string>{"Down up", "Up up"}));
    EXPECT_FALSE(s.component<UiButton>("Arrow").pressed);
}

TEST_F(UiEventsTest, EnterAndExitFireOnceEach) {
    Probe& p = s.component<Probe>("Fire");
    s.hover(empty);
    s.hover(fire);
    // The label lies over this point but lets the pointer through, so Fire stays the hovered
    // widget and sees neither an exit nor a second enter.
    s.hover({160, 280});  // still over the same button (through its label)
    s.step(5);
    EXPECT_EQ(p.enters, 1);
    EXPECT_EQ(p.exits, 0);
    EXPECT_EQ(s.events().hovered(), &s.get("Fire"));
    s.hover({50, 50});  // onto the panel beside it
    s.step(5);
    EXPECT_EQ(p.enters, 1);
    EXPECT_EQ(p.exits, 1);
    // The press carries its own position, so the pointer comes back from the panel without a
    // separate hover. That makes the second enter.
    press_release(fire, fire);
    EXPECT_EQ(p.enters, 2);
    EXPECT_EQ(p.downs, 1);
    EXPECT_EQ(p.ups, 1);
    EXPECT_EQ(p.clicks, 1);
}

TEST_F(UiEventsTest, ScenarioClickGoesThroughInputAndTheEventSystem) {
    Scenario sc;
    std::string error;
    ASSERT_TRUE(Scenario::parse(R"({"steps": [{"at": 0, "click": "Fire"}, {"at": 0.5, "click": "Nowhere"}]})", sc, error));
    ScenarioPlayer player(s.world, sc);
    // The player knows only the object's name. The handler passes it to the event system, which
    // turns it into pointer input for the frames that follow.
    player.set_click_handler([](World& w, const std::string& name) { return w.service<UiEvents>().click_object(name); });
    Log::clear();
    bool seen_down = false, seen_up = false;
    const float dt = 0.1f;
    // Eight frames of 0.1 s start at times 0 to 0.7, enough to reach the step at 0.5 and its
    // failed click.
    for (int i = 0; i < 8; ++i) {
        // Has to come before the world step, so that the input it queues is seen in the same
        // frame.
        player.before_frame(static_cast<float>(i) * dt, dt);
        s.world.step(dt);
        // Down and up show in different frames, so both are gathered over the whole run.
        seen_down |= s.input().pointer_down();
        seen_up |= s.input().pointer_up();
        if (i == 0) {
            EXPECT_TRUE(target().calls.empty());  // the release comes one frame later
        }
    }
    EXPECT_TRUE(seen_down && seen_up);
    EXPECT_EQ(target().calls, std::vector<std::string>{"Hit fire"});
    Probe& p = s.component<Probe>("Fire");
    EXPECT_EQ(p.downs, 1);
    EXPECT_EQ(p.clicks, 1);
    EXPECT_EQ(s.events().selected(), &s.get("Fire"));
    EXPECT_TRUE(Log::contains("cannot click \"Nowhere\""));
}

TEST_F(UiEventsTest, BadBindingLogsOneLineAndGoesOn) {
    auto& b = s.component<UiButton>("Fire");
    // Put ahead of the working binding, so "Hit fire" can only be recorded if the list goes on
    // after the failure. Pick does not accept the text argument given here.
    b.click_bindings.insert(b.click_bindings.begin(), UiBinding{"Target", "UiProbe", "Pick", UiArg{std::string("two")}});
    // Cleared so that the count below covers this one click alone.
    Log::clear();
    press_release(fire, fire);
    EXPECT_EQ(Log::count("operation UiProbe.Pick takes"), 1);
    EXPECT_EQ(target().calls, std::vector<std::string>{"Hit fire"});
}

}  // namespace
}  // namespace cs
