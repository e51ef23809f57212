// A unit button's "Stats" child: hidden at start-up, shown while the pointer hovers the button,
// hidden again when the pointer leaves or presses it.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "game/battle/button_stats.h"
#include "game/game_types.h"

namespace cs {
namespace {

TEST(ButtonStats, StatsShowWhileHoveringAndHideOnLeavingOrPressing) {
    register_game_types();
    World w;
    w.set_screen_size({800, 600});
    SceneObject* button = w.create("Unit button");
    button->add_component<UiLayout>()->size = {100, 100};  // centred: (350, 250) to (450, 350)
    button->add_component<UiButton>();
    SceneObject* stats = w.create("Stats", button);
    button->add_component<buttonStats>();
    Input& in = w.service<Input>();
    auto at = [&](Vec2 p) {
        in.move_pointer(p);
        w.step(0.02f);
        return stats->active_self();
    };
    EXPECT_FALSE(at({10, 10})) << "hidden at start-up";
    EXPECT_TRUE(at({400, 300}));
    EXPECT_TRUE(at({420, 320})) << "still over the button";
    EXPECT_FALSE(at({600, 300}));
    EXPECT_TRUE(at({400, 300}));
    in.press(PointerButton::primary, {400, 300});
    w.step(0.02f);
    EXPECT_FALSE(stats->active_self()) << "a press hides it";
}

}  // namespace
}  // namespace cs
