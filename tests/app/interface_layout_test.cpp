// Every screen of the game laid out at every screen shape from portrait (9:16) to 21:9: no
// widget leaves the screen, none overlaps another unless one holds the other, and every label's
// text, as the interface font lays it out, fits its rectangle. Judged from
// the laid-out rectangles, on the game's own content, in each state a player meets: the battle
// with its notices, its panels and tutorial hints, the menus with their panels, the two-player
// battle from either side.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/render/font.h"
#include "engine/sdk/ad_mediation.h"
#include "game/battle/castle.h"
#include "game/battle/manager.h"
#include "game/game_types.h"
#include "game/services/max_mediation.h"
#include "game/versus/versus_match.h"
#include "support/game_world.h"
#include "support/interface_check.h"
#include "support/versus_fixture.h"

namespace cs {
namespace {

const Vec2 kShapes[] = {{1280, 720}, {720, 1280}, {768, 1024}, {1024, 768}, {1280, 1024},
                        {1280, 800}, {2560, 1080}, {1080, 2340}, {2340, 1080}, {640, 360}};

std::string shape_name(Vec2 s) { return fmt::format("{:.0f}x{:.0f}", s.x, s.y); }

class InterfaceLayout : public test::GameWorldTest {
protected:
    std::vector<std::string> problems;
    int texts_checked = 0;
    // With the font at hand, every label's text must also fit its rectangle.
    std::unique_ptr<Font> font_ = [] {
        auto f = std::make_unique<Font>();
        std::string error;
        if (!f->load(kInterfaceFontPath, error)) {
            ADD_FAILURE() << error;
            f.reset();
        }
        return f;
    }();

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
            if (font_) check_text(name, *font_, o);
            for (auto [p, was] : before) p->set_active(was);
        }
    }
    // The check sees these widgets (so a state that shows nothing cannot pass).
    void expect_seen(const std::vector<test::WidgetBox>& boxes, std::initializer_list<const char*> names) {
        for (const char* n : names)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const test::WidgetBox& b) { return b.name == n; }))
                << n << " at " << shape_name(world().screen_size());
    }
    // Labels whose text (as the font lays it out) is wider or taller than their rectangle.
    void check_text(const std::string& state, const Font& f, const SceneObject* root = nullptr) {
        const std::string where = shape_name(world().screen_size()) + " " + state + ": ";
        for (SceneObject* o : interface_order(world())) {
            bool below = root == nullptr;
            for (const SceneObject* p = o; p && !below; p = p->parent()) below = p == root;
            if (!below) continue;
            auto* label = o->get_component<UiLabel>();
            auto* layout = o->get_component<UiLayout>();
            if (!label || !label->enabled() || !layout || label->text.empty()) continue;
            ScreenItems items;
            label->describe({layout->screen_rect(), 1, ui_scale(*o)}, nullptr, items);
            for (const ScreenItem& t : items.items) {
                ++texts_checked;
                float wide = 0;
                for (const std::u32string& line : f.lines(t)) {
                    float w = 0;
                    for (char32_t c : line) w += f.advance(c, t.text_size);
                    wide = std::max(wide, w);
                }
                const float tall = f.line_height(t.text_size) * static_cast<float>(f.lines(t).size());
                if (wide > t.rect.width + 1 || tall > t.rect.height * 1.25f + 1)
                    problems.push_back(where + fmt::format("\"{}\" \"{}\" needs {:.0f} x {:.0f}, has {:.0f} x {:.0f}", o->name(),
                                                           label->text.substr(0, 40), wide, tall, t.rect.width, t.rect.height));
            }
        }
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
        for (const char* notice : {"gold warning", "deploy hint", "added gold text", "frame rate", "enemy notice", "sound notice"})
            if (SceneObject* o = any(notice)) reveal(*o);
        const auto boxes = test::widget_boxes(world());
        expect_seen(boxes, {"Pause button", "Sound button", "wave counter", "gold text", "Enemy castle strength bar", "Bomb button",
                            "Deploy units button", "Up arrow", "Price", "deploy hint"});
        check("battle", boxes);
        if (font_) check_text("battle", *font_);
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
    EXPECT_GT(texts_checked, 300);
    report();
}

// The minimap's frame is a GUI box the battle manager draws over a fixed share of the screen's
// lower right corner; the minimap must fill it, and no other widget may stand in it.
TEST_F(InterfaceLayout, MinimapFillsItsFrameAtEveryShape) {
    for (Vec2 shape : kShapes) {
        make_world();
        world().set_screen_size(shape);
        battle(0, 1);
        auto* manager = on<Manager>("Game manager");
        ASSERT_TRUE(manager);
        manager->showHideMinimap();
        for (const char* notice : {"gold warning", "deploy hint", "added gold text", "frame rate"})
            if (SceneObject* o = any(notice)) reveal(*o);
        frames(2);
        const std::string where = shape_name(shape) + ": ";
        const auto& gui = world().service<Gui>().commands();
        // The frame is the largest box of the GUI pass (the others are the minimap's marks).
        auto largest = std::max_element(gui.begin(), gui.end(), [](const GuiCommand& a, const GuiCommand& b) {
            return a.rect.width * a.rect.height < b.rect.width * b.rect.height;
        });
        ASSERT_NE(largest, gui.end()) << where << "no frame drawn";
        const Rect frame = Gui::to_screen(largest->rect, shape.y);
        SceneObject* map = any("Minimap");
        ASSERT_TRUE(map && map->shown()) << where;
        const Rect m = map->get_component<UiLayout>()->screen_rect();
        constexpr float e = 0.5f;
        if (m.x < frame.x - e || m.y < frame.y - e || m.x + m.width > frame.x + frame.width + e ||
            m.y + m.height > frame.y + frame.height + e)
            problems.push_back(where + fmt::format("the minimap ({:.0f}, {:.0f}, {:.0f} x {:.0f}) is not inside its frame "
                                                   "({:.0f}, {:.0f}, {:.0f} x {:.0f})",
                                                   m.x, m.y, m.width, m.height, frame.x, frame.y, frame.width, frame.height));
        // Filling it: no more than a border's margin left free on any side.
        if (m.width < frame.width * 0.8f || m.height < frame.height * 0.8f)
            problems.push_back(where + fmt::format("the minimap ({:.0f} x {:.0f}) leaves most of its frame ({:.0f} x {:.0f}) empty",
                                                   m.width, m.height, frame.width, frame.height));
        const test::WidgetBox frame_box{"minimap frame", {-1}, frame};
        for (const test::WidgetBox& b : test::widget_boxes(world())) {
            const bool in_map = std::find(b.chain.begin(), b.chain.end(), static_cast<long>(map->serial())) != b.chain.end();
            if (in_map) continue;
            for (const std::string& p : test::overlaps({frame_box, b}, shape)) problems.push_back(where + p);
        }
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
            if (font_) check_text(scene, *font_);
            if (std::string(scene) == "MainMenu")
                for (const char* panel : {"Versus choice", "Join panel", "Settings panel"}) check_panel(panel);
        }
    }
    report();
}

TEST_F(InterfaceLayout, VersusFromEitherSideAtEveryShape) {
    for (Vec2 shape : kShapes) {
        make_world();
        world().set_screen_size(shape);
        // Two players on one device: the mode with the most on the screen (the hand-over button).
        reset_game_state();
        VersusMatch::opponent = "friend";
        ASSERT_TRUE(world().load_scene_now("Versus"));
        frames(3);
        for (const char* notice : {"gold warning", "Unit deploy warning 1", "deploy hint"})
            if (SceneObject* o = any(notice)) reveal(*o);
        expect_seen(test::widget_boxes(world()), {"Gold text", "Left castle strength bar", "Bomb button", "Swap side button"});
        check("versus", test::widget_boxes(world()));
        if (font_) check_text("versus", *font_);
        // The other side's interface, as after a hand-over.
        SceneObject* left = any("Left HUD");
        SceneObject* right = any("Right HUD");
        ASSERT_TRUE(left && right);
        left->set_active(false);
        reveal(*right);
        for (const char* notice : {"gold warning", "Unit deploy warning 2", "deploy hint"})
            for (SceneObject* o : world().objects())
                if (o->name() == notice && o->parent() == right) reveal(*o);
        check("versus, the other side", test::widget_boxes(world()));
        if (font_) check_text("versus, the other side", *font_);
        for (const char* panel : {"Battle result", "Connection", "Help panel"}) check_panel(panel);
    }
    // The two-player battle's class-level members point into this world: let them go with it.
    reset_game_state();
    report();
}

// A run as a player has it: from the splash (so the banner is up) into every scene, and in the
// battle into the pause and both result panels (the rectangle ad shows with them). No shown
// button, label or panel may cross a shown ad's view, at the shapes players bring.
class AdsKeepTheirPlaces : public InterfaceLayout {
protected:
    int ads_seen = 0;

    void check_ads(const std::string& state, bool want_rectangle = false) {
        const std::string where = shape_name(world().screen_size()) + " " + state + ": ";
        const auto views = ads().shown_views();
        const bool banner = std::any_of(views.begin(), views.end(), [](const auto& v) { return v.format == AdFormat::banner; });
        const bool rectangle = std::any_of(views.begin(), views.end(), [](const auto& v) { return v.format == AdFormat::rectangle; });
        check_text_sizes(state);
        if (font_) check_text(state, *font_);
        if (!banner) problems.push_back(where + "the banner is not up");
        if (want_rectangle && !rectangle) problems.push_back(where + "the rectangle ad is not up");
        for (const auto& v : views) {
            ++ads_seen;
            const Rect ad = ad_view_rect(v.format, v.anchor, world().screen_size());
            for (const test::WidgetBox& b : test::widget_boxes(world())) {
                const Rect& r = b.rect;
                // A backdrop over the whole screen lies under the ads by design.
                const Vec2 s = world().screen_size();
                if (!b.seen || (r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= s.x - 0.5f && r.y + r.height >= s.y - 0.5f)) continue;
                // Touching edges do not cross; a pixel's rounding does not either.
                if (r.x + 0.5f < ad.x + ad.width && ad.x + 0.5f < r.x + r.width && r.y + 0.5f < ad.y + ad.height &&
                    ad.y + 0.5f < r.y + r.height)
                    problems.push_back(where + fmt::format("\"{}\" ({:.0f},{:.0f} {:.0f}x{:.0f}) crosses the {} ad", b.name, r.x, r.y,
                                                           r.width, r.height, ad_format_name(v.format)));
            }
        }
    }
    // No text on the screen is drawn under 11 pixels.
    void check_text_sizes(const std::string& state) {
        for (SceneObject* o : interface_order(world())) {
            auto* label = o->get_component<UiLabel>();
            auto* layout = o->get_component<UiLayout>();
            if (!label || !label->enabled() || !layout || label->text.empty()) continue;
            ScreenItems items;
            label->describe({layout->screen_rect(), 1, ui_scale(*o)}, nullptr, items);
            for (const ScreenItem& t : items.items)
                if (t.text_size < 11)
                    problems.push_back(shape_name(world().screen_size()) + " " + state +
                                       fmt::format(": \"{}\" drawn at {:.1f} px", o->name(), t.text_size));
        }
    }
    Manager* manager() { return on<Manager>("Game manager"); }
    // Into the battle of the first level (tutorial done), the banner still up from the menus.
    void into_battle() {
        Preferences::Instance().Level(0);
        Preferences::Instance().Tutorial(1);
        ASSERT_TRUE(world().load_scene_now("GamePlay"));
        frames(3);
    }
};

TEST_F(AdsKeepTheirPlaces, FromTheSplashThroughEveryScreen) {
    const Vec2 shapes[] = {{1280, 720}, {1024, 768}, {720, 1280}, {2560, 1080}, {640, 360}, {768, 1024}};
    for (Vec2 shape : shapes) {
        make_world();
        world().set_screen_size(shape);
        ASSERT_TRUE(world().load_scene_now("Splash"));
        // The splash asks for its ad after 8 s; with no app-open ad loaded yet the banner shows.
        ASSERT_TRUE(run_until([&] { return world().scene_name() == "MainMenu"; }, 12)) << shape_name(shape);
        frames(3);
        check_ads("MainMenu");
        for (const char* panel : {"Versus choice", "Settings panel"}) {
            SceneObject* p = any(panel);
            ASSERT_TRUE(p) << panel;
            reveal(*p);
            check_ads(std::string("MainMenu, ") + panel);
            p->set_active(false);
        }
        ASSERT_TRUE(world().load_scene_now("LevelSelection"));
        frames(3);
        check_ads("LevelSelection");
        ASSERT_TRUE(world().load_scene_now("LoadingScene"));
        frames(3);
        check_ads("LoadingScene", true);

        into_battle();
        check_ads("battle");
        manager()->Pause();
        frames(60);
        check_ads("battle, paused", true);
        manager()->Resume();
        frames(60);
        for (const ObjectRef& piece : world().find_all_with_tag("Enemy Castle")) piece->get_component<Castle>()->lives = 0;
        frames(80);
        EXPECT_TRUE(shown("Victory panel")) << shape_name(shape);
        check_ads("battle, won", true);

        into_battle();
        for (const ObjectRef& piece : world().find_all_with_tag("Player Castle")) piece->get_component<Castle>()->lives = 0;
        frames(80);
        EXPECT_TRUE(shown("Game over panel")) << shape_name(shape);
        check_ads("battle, lost", true);

        // Home from the result hides the rectangle; the banner stays.
        MaxMediation::Instance(world())->HideRectBanner();
        reset_game_state();
        ASSERT_TRUE(world().load_scene_now("Versus"));
        frames(3);
        check_ads("versus");
        if (SceneObject* result = any("Battle result")) {
            reveal(*result);
            check_ads("versus, result");
        }
        reset_game_state();
    }
    EXPECT_GT(ads_seen, 40);
    report();
}

}  // namespace
}  // namespace cs
