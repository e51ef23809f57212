// The keyboard's Escape in the single-player battle, on the game's own content: it closes the
// topmost overlay first (the help, drawn over every panel, then the pause panel), pauses when
// nothing is up, and neither closes a result panel nor opens the pause panel behind one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/interface_items.h"
#include "game/battle/manager.h"
#include "support/game_world.h"

namespace cs {
namespace {

class EscapeKey : public test::GameWorldTest {
protected:
    // A new battle of the second level (no tutorial).
    void start() {
        make_world();
        battle(1, 1);
        manager = on<Manager>("Game manager");
        ASSERT_TRUE(manager);
    }
    void key(const char* k) {
        world().service<Input>().key_down(k);
        world().step(0.05f);
        world().service<Input>().key_up(k);
        world().step(0.05f);
    }
    // Long enough for every fade of a pause, a resume or a result to end.
    void settle() { frames(60); }
    bool up(const char* panel) {
        for (SceneObject* o : world().objects())
            if (o->name() == panel) return o->shown();
        ADD_FAILURE() << "no " << panel;
        return false;
    }

    Manager* manager = nullptr;
};

TEST_F(EscapeKey, ClosesTheTopmostOverlayFirst) {
    enum Start { nothing, help, paused, help_over_pause, help_over_victory };
    struct Case {
        const char* name;
        Start start;
        bool help_after, pause_after, victory_after;
    };
    const Case cases[] = {
        {"nothing up: Escape pauses", nothing, false, true, false},
        {"the help: Escape closes it and does not pause", help, false, false, false},
        {"the pause panel: Escape resumes", paused, false, false, false},
        {"the help over the pause panel: the help goes, the pause panel stays", help_over_pause, false, true, false},
        {"the help over the victory panel: the help goes, no pause panel behind", help_over_victory, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.start == paused || c.start == help_over_pause) {
            manager->Pause();
            settle();
            ASSERT_TRUE(up("Pause panel"));
        }
        if (c.start == help_over_victory) {
            Manager::victory = true;
            settle();
            ASSERT_TRUE(up("Victory panel"));
        }
        if (c.start == help || c.start == help_over_pause || c.start == help_over_victory) {
            key("h");
            ASSERT_TRUE(up("Help panel"));
        }
        key("escape");
        settle();
        EXPECT_EQ(up("Help panel"), c.help_after);
        EXPECT_EQ(up("Pause panel"), c.pause_after);
        EXPECT_EQ(up("Victory panel"), c.victory_after);
        // A second Escape reaches the panel below, where there is one to close.
        if (c.start == help_over_pause) {
            key("escape");
            settle();
            EXPECT_FALSE(up("Pause panel"));
        }
        if (c.start == help_over_victory) {
            key("escape");
            settle();
            EXPECT_FALSE(up("Pause panel"));
            EXPECT_TRUE(up("Victory panel"));
        }
    }
}

TEST_F(EscapeKey, TheHelpIsDrawnOverThePauseAndResultPanels) {
    start();
    for (const char* panel : {"Help panel", "Pause panel", "Victory panel", "Game over panel"})
        for (SceneObject* o : world().objects())
            if (o->name() == panel) o->set_active(true);
    std::vector<std::string> order;
    for (SceneObject* o : interface_order(world())) order.push_back(o->name());
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    ASSERT_LT(at("Help panel"), static_cast<long>(order.size()));
    for (const char* panel : {"Pause panel", "Victory panel", "Game over panel"}) EXPECT_GT(at("Help panel"), at(panel)) << panel;
}

}  // namespace
}  // namespace cs
