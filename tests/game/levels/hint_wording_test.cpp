// The tutorial's hints speak of the way the player points: clicks, the wheel and keys with a
// mouse, taps and pinches with fingers, and they follow a change of hands.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "support/game_world.h"

namespace cs::test {
namespace {

class HintWording : public GameWorldTest {};

TEST_F(HintWording, HintsFollowTheWayThePlayerPoints) {
    battle(0, 1);
    SceneObject* text = world().find("Tutorial/Tap ground hint/Hint text").get();
    if (!text)
        for (SceneObject* o : world().objects())
            if (o->name() == "Hint text" && o->parent() && o->parent()->name() == "Tap ground hint") text = o;
    ASSERT_TRUE(text);
    // Shown as the tutorial shows it.
    for (SceneObject* p = text; p; p = p->parent()) p->set_active(true);
    auto words = [&] { return text->get_component<UiLabel>()->text; };
    Input& in = world().service<Input>();
    struct Step {
        const char* how;
        void (*act)(Input&);
        const char* want;
    };
    const Step steps[] = {
        {"at the start (a desktop)", [](Input&) {}, "Click the ground in front of your castle to deploy it."},
        {"a finger on the screen", [](Input& i) { i.set_touches({{0, {300, 300}, {}, TouchPhase::began}}); },
         "Tap the ground in front of your castle to deploy it."},
        {"a frame without pointing keeps the wording", [](Input&) {}, "Tap the ground in front of your castle to deploy it."},
        {"the mouse moved", [](Input& i) { i.move_pointer({400, 300}); }, "Click the ground in front of your castle to deploy it."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.how);
        s.act(in);
        frames(1);
        EXPECT_EQ(words(), s.want);
    }
    // The deploy hint too.
    SceneObject* deploy = named("deploy hint");
    ASSERT_TRUE(deploy);
    in.set_touches({{0, {300, 300}, {}, TouchPhase::began}});
    deploy->set_active(true);
    frames(1);
    EXPECT_EQ(deploy->get_component<UiLabel>()->text, "To place units: switch Deploy on, then tap the ground");
    in.move_pointer({10, 10});
    frames(1);
    EXPECT_EQ(deploy->get_component<UiLabel>()->text, "To place units: click Deploy (or press Tab), then the ground");
}

}  // namespace
}  // namespace cs::test
