// Every screen of the game laid out at every screen shape from portrait (9:16) to 21:9: no
// widget leaves the screen, and none overlaps another unless one holds the other. Judged from
// the laid-out rectangles, on the game's own content, in each state a player meets: the battle
// with its notices, its panels and tutorial hints, the menus with their panels, the two-player
// battle from either side.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/versus/versus_match.h"
#include "support/game_world.h"
#include "support/interface_check.h"

namespace cs {
namespace {

const Vec2 kShapes[] = {{1280, 720}, {720, 1280}, {768, 1024}, {1024, 768}, {1280, 1024},
                        {1280, 800}, {2560, 1080}, {1080, 2340}, {2340, 1080}};

std::string shape_name(Vec2 s) { return fmt::format("{:.0f}x{:.0f}", s.x, s.y); }

class InterfaceLayout : public test::GameWorldTest {
protected:
    std::vector<std::string> problems;

    SceneObject* any(const std::string& name) {
        for (SceneObject* o : world().objects())
            if (o->name() == name) return o;
        return nullptr;
    }
    // Shows an object and everything above it.
    static void reveal(SceneObject& o) {
        for (SceneObject* p = &o; p; p = p->parent()) p->set_active(true);
    }
    void check(const std::string& state, const std::vector<test::WidgetBox>& boxes, bool overlap = true) {
        const std::string where = shape_name(world().screen_size()) + " " + state + ": ";
        for (const std::string& p : test::off_screen(boxes, world().screen_size())) problems.push_back(where + p);
        if (overlap)
            for (const std::string& p : test::overlaps(boxes, world().screen_size())) problems.push_back(where + p);
    }
    // A panel shown over the screen: on the screen, its own widgets clear of each other. The
    // rest of the screen is hidden again afterwards as it was.
    void check_panel(const std::string& name, bool overlap = true) {
        std::vector<SceneObject*> all;
        for (SceneObject* o : world().objects())
            if (o->name() == name) all.push_back(o);
        if (all.empty()) {
            ADD_FAILURE() << "no panel " << name;
            return;
        }
        for (SceneObject* o : all) {
            std::vector<std::pair<SceneObject*, bool>> before;
            for (SceneObject* p = o; p; p = p->parent()) before.emplace_back(p, p->active_self());
            reveal(*o);
            check(name, test::widget_boxes(world(), o), overlap);
            for (auto [p, was] : before) p->set_active(was);
        }
    }
    // The check sees these widgets (so a state that shows nothing cannot pass).
    void expect_seen(const std::vector<test::WidgetBox>& boxes, std::initializer_list<const char*> names) {
        for (const char* n : names)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const test::WidgetBox& b) { return b.name == n; }))
                << n << " at " << shape_name(world().screen_size());
    }
    void report() {
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all;
    }
};

TEST_F(InterfaceLayout, BattleAtEveryShape) {
    for (Vec2 shape : kShapes) {
        make_world();
        world().set_screen_size(shape);
        battle(0, 1);
        frames(3);
        // The battle screen with every notice it can show at once.
        for (const char* notice : {"gold warning", "deploy hint", "added gold text", "frame rate"})
            if (SceneObject* o = any(notice)) reveal(*o);
        const auto boxes = test::widget_boxes(world());
        expect_seen(boxes, {"Pause button", "wave counter", "gold text", "Enemy castle strength bar", "Bomb button",
                            "Deploy units button", "Up arrow", "Price", "deploy hint"});
        check("battle", boxes);
        if (SceneObject* map = any("Minimap")) {
            reveal(*map);
            check("battle with the minimap", test::widget_boxes(world()));
        }
        for (const char* panel : {"Pause panel", "Victory panel", "Game over panel", "Help panel", "Stats", "Pinch hint",
                                  "Camera hint", "Deploy switch hint", "Unit buttons hint", "Tap ground hint", "Bomb hint",
                                  "Strength hint", "Gold hint", "Minimap hint"})
            check_panel(panel);
        check_panel("Rewarded video button");
        check_panel("Coins added notice", false);
    }
    report();
}

TEST_F(InterfaceLayout, MenusAtEveryShape) {
    for (Vec2 shape : kShapes) {
        for (const char* scene : {"Splash", "MainMenu", "LevelSelection", "LoadingScene"}) {
            make_world();
            world().set_screen_size(shape);
            ASSERT_TRUE(world().load_scene_now(scene)) << scene;
            frames(3);
            // The cross-promotion panel shows once its list has come; here it is shown by hand.
            if (SceneObject* promo = any("Cross promo")) reveal(*promo);
            check(scene, test::widget_boxes(world()));
            if (std::string(scene) == "MainMenu")
                for (const char* panel : {"Versus choice", "Settings panel"}) check_panel(panel);
        }
    }
    report();
}

TEST_F(InterfaceLayout, VersusFromEitherSideAtEveryShape) {
    for (Vec2 shape : kShapes) {
        make_world();
        world().set_screen_size(shape);
        // Two players on one device: the mode with the most on the screen (the hand-over button).
        VersusMatch::opponent = "friend";
        ASSERT_TRUE(world().load_scene_now("Versus"));
        frames(3);
        for (const char* notice : {"gold warning", "Unit deploy warning 1"})
            if (SceneObject* o = any(notice)) reveal(*o);
        expect_seen(test::widget_boxes(world()), {"Gold text", "Left castle strength bar", "Bomb button", "Swap side button"});
        check("versus", test::widget_boxes(world()));
        // The other side's interface, as after a hand-over.
        SceneObject* left = any("Left HUD");
        SceneObject* right = any("Right HUD");
        ASSERT_TRUE(left && right);
        left->set_active(false);
        reveal(*right);
        for (const char* notice : {"gold warning", "Unit deploy warning 2"})
            for (SceneObject* o : world().objects())
                if (o->name() == notice && o->parent() == right) reveal(*o);
        check("versus, the other side", test::widget_boxes(world()));
        for (const char* panel : {"Battle result", "Connection"}) check_panel(panel);
    }
    VersusMatch::opponent.clear();
    report();
}

}  // namespace
}  // namespace cs
