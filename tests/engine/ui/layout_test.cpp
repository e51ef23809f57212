#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/layout.h"
#include "support/ui_test_scene.h"

namespace cs {
namespace {

TEST(UiLayout, PlacesByAnchorsPivotSizeAndOffset) {
    struct Case {
        const char* name;
        Vec2 amin, amax, pivot, size, offset;
        Rect want;
    };
    // Parent: the whole 800 x 600 screen.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {350, 275, 100, 50}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {0, 0}, {0, 0, 100, 50}},
        {"top right, pivot top right, inset", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {690, 530, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10, 760, 580}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 60}, {0, 0}, {0, 540, 800, 60}},
        {"offset moves the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, {5, -5}, {405, 295, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.set_screen_size({800, 600});
        SceneObject* o = w.create("w");
        auto* l = o->add_component<UiLayout>();
        l->anchor_low = c.amin;
        l->anchor_high = c.amax;
        l->pivot = c.pivot;
        l->size = c.size;
        l->offset = c.offset;
        EXPECT_TRUE(uitest::near(l->screen_rect(), c.want));
    }
}

TEST(UiLayout, ChildrenFollowTheirParentAndTheScreenScale) {
    uitest::UiScene s;
    ASSERT_TRUE(s.loaded) << s.content.last_error();
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Panel").screen_rect(), Rect{0, 0, 400, 600}));
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Fire").screen_rect(), Rect{150, 275, 100, 50}));
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Label").screen_rect(), Rect{150, 275, 100, 50}));

    // Made for 400 x 300, shown on 800 x 600: sizes and offsets double, anchors stay fractions.
    s.component<UiScreen>("Screen").reference_size = {400, 300};
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Fire").screen_rect(), Rect{100, 250, 200, 100}));
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Arrow").screen_rect(), Rect{620, 20, 160, 160}));
    // A wider screen scaled by height only.
    s.world.set_screen_size({1600, 600});
    s.component<UiScreen>("Screen").height_weight = 1;
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Arrow").screen_rect(), Rect{1420, 20, 160, 160}));

    // The dump shows the rectangle of the latest frame.
    s.step();
    EXPECT_TRUE(uitest::near(s.component<UiLayout>("Arrow").rect, Rect{1420, 20, 160, 160}));
}


// A layout written for a wide screen with its own placement on tall and on squarer screens; the
// first range that holds wins, and what a range leaves out stays the layout's own.
TEST(UiLayout, AspectRangesReplaceThePlacementTheyName) {
    uitest::UiScene s(R"({"objects": [{"name": "Screen", "components": [{"type": "UiScreen"}], "children": [
      {"name": "Bar", "components": [{"type": "UiLayout", "anchorLow": [0.5, 1], "anchorHigh": [0.5, 1], "pivot": [0.5, 1],
         "size": [300, 20], "offset": [0, -10], "aspects": [
           {"maxAspect": 1, "offset": [0, -100]},
           {"minAspect": 0.5, "maxAspect": 1.5, "size": [200, 30], "anchorLow": [0, 1], "anchorHigh": [0, 1], "pivot": [0, 1]}]},
         {"type": "UiImage"}]}]}]})");
    ASSERT_TRUE(s.loaded) << s.content.last_error();
    struct Case {
        Vec2 screen;
        Rect want;
    };
    const Case cases[] = {
        {{1600, 800}, {650, 770, 300, 20}},  // 2:1, the layout's own
        {{1500, 1000}, {600, 970, 300, 20}},  // 3:2 is where the second range ends
        {{1000, 800}, {0, 760, 200, 30}},     // 5:4: the second range, with the layout's offset
        {{800, 800}, {0, 760, 200, 30}},      // square: the second range still
        {{600, 1000}, {150, 880, 300, 20}},   // portrait: the first range, only its offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        s.world.set_screen_size(c.screen);
        EXPECT_TRUE(uitest::near(s.component<UiLayout>("Bar").screen_rect(), c.want));
    }
}

// A plate whose text has a smallest size grows on small screens only: the entry holds while the
// screen scales its layouts below `maxScale`, whatever the aspect; the first entry that holds
// wins, so a portrait entry before it keeps portrait screens to their own placement.
TEST(UiLayout, ScaleBoundEntriesHoldOnSmallScreensOnly) {
    uitest::UiScene s(R"({"objects": [{"name": "Screen", "components": [{"type": "UiScreen", "referenceSize": [1280, 720]}],
      "children": [{"name": "Plate", "components": [{"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [0, 0], "pivot": [0, 0],
         "size": [100, 60], "offset": [0, 0], "aspects": [
           {"maxAspect": 0.9, "offset": [0, 100]},
           {"maxScale": 0.75, "size": [100, 90]}]},
         {"type": "UiImage"}]}]}]})");
    ASSERT_TRUE(s.loaded) << s.content.last_error();
    struct Case {
        Vec2 screen;
        Rect want;
    };
    const Case cases[] = {
        {{1280, 720}, {0, 0, 100, 60}},    // the reference: scale 1
        {{1024, 576}, {0, 0, 80, 48}},     // scale 0.8: not small yet
        {{960, 540}, {0, 0, 75, 45}},      // exactly 0.75: the bound is not held
        {{640, 360}, {0, 0, 50, 45}},      // scale 0.5: the taller plate
        {{360, 640}, {0, 50, 50, 30}},     // small but portrait: the first entry wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        s.world.set_screen_size(c.screen);
        EXPECT_TRUE(uitest::near(s.component<UiLayout>("Plate").screen_rect(), c.want));
    }
}

TEST(UiLayout, BadAspectRangesAreContentErrors) {
    const char* bad[] = {
        R"({"maxAspect": 1, "anchorLow": [2, 0]})",
        R"({"minAspect": 1.5, "maxAspect": 1})",
        R"({"anchorLow": [1, 1], "anchorHigh": [0, 0]})",
        R"({"offset": "left"})",
        R"({"width": 20})",
        R"({"maxScale": 0, "size": [10, 10]})",
    };
    for (const char* a : bad) {
        SCOPED_TRACE(a);
        std::string text = std::string(R"({"objects": [{"name": "W", "components": [{"type": "UiLayout", "aspects": [)") + a +
                           "]}]}]}";
        uitest::UiScene s(text.c_str());
        EXPECT_FALSE(s.loaded);
        EXPECT_NE(s.content.last_error().find("aspects"), std::string::npos) << s.content.last_error();
    }
}

// A screen far from the reference shape scales down so its minimum size still fits on it.
TEST(UiScreen, MinimumSizeBoundsTheScale) {
    World w;
    auto* screen = w.create("Screen")->add_component<UiScreen>();
    screen->reference_size = {1280, 720};
    screen->height_weight = 0.5f;
    screen->minimum_size = {720, 600};
    struct Case {
        Vec2 size;
        float want;
    };
    const Case cases[] = {
        {{1280, 720}, 1},                        // the reference shape: as it was
        {{720, 1280}, 1},                        // 9:16 holds exactly 720 across
        {{1080, 2340}, 1.5f},                    // a taller phone: 720 across, not the geometric 1.65
        {{3000, 900}, 1.5f},                     // a very wide screen keeps 600 up
        {{2560, 1080}, std::sqrt(2.0f * 1.5f)},  // 21:9 has room both ways
    };
    for (const Case& c : cases) {
        w.set_screen_size(c.size);
        EXPECT_NEAR(screen->scale_factor(), c.want, 1e-4f) << c.size.x << " x " << c.size.y;
    }
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

// A reserved part of an 800 x 600 screen (a box at the right middle, 200 x 200) and layouts
// under a screen placed around it.
TEST(UiLayout, KeepsClearOfReservedParts) {
    struct Case {
        const char* name;
        Vec2 anchor, pivot, size, offset;
        Rect want;
    };
    const Rect box{600, 200, 200, 200};
    const Case cases[] = {
        {"clear of it already", {0, 0}, {0, 0}, {100, 50}, {10, 10}, {10, 10, 100, 50}},
        {"crossing its left edge: moved left", {1, 0.5f}, {1, 0.5f}, {100, 50}, {-150, 0}, {500, 275, 100, 50}},
        {"crossing its top: moved up", {1, 0.5f}, {1, 0}, {100, 50}, {-20, 80}, {680, 400, 100, 50}},
        {"crossing its bottom: moved down", {1, 0.5f}, {1, 1}, {100, 50}, {-20, -80}, {680, 150, 100, 50}},
        {"holding the whole part: stays", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 600}, {0, 0}, {0, 0, 800, 600}},
        {"no way off on the screen: stays", {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 500}, {0, 0}, {50, 50, 700, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.set_screen_size({800, 600});
        w.reserve_screen("box", [box](Vec2) { return box; });
        SceneObject* root = w.create("screen");
        root->add_component<UiScreen>();
        SceneObject* o = w.create("w", root);
        auto* l = o->add_component<UiLayout>();
        l->anchor_low = l->anchor_high = c.anchor;
        l->pivot = c.pivot;
        l->size = c.size;
        l->offset = c.offset;
        EXPECT_TRUE(uitest::near(l->screen_rect(), c.want));
    }
}

TEST(UiLayout, AScreenMayLeaveAReservedPartOutAndAStuckPanelKeepsItsWidgets) {
    World w;
    w.set_screen_size({800, 600});
    w.reserve_screen("ad", [](Vec2 s) { return Rect{s.x - 200, 200, 200, 200}; });
    SceneObject* root = w.create("screen");
    auto* screen = root->add_component<UiScreen>();
    // A panel too large to get off the part; its button inside sits on the part too.
    SceneObject* panel = w.create("panel", root);
    auto* pl = panel->add_component<UiLayout>();
    pl->size = {700, 500};
    SceneObject* button = w.create("button", panel);
    auto* bl = button->add_component<UiLayout>();
    bl->anchor_low = bl->anchor_high = bl->pivot = {1, 0.5f};
    bl->size = {100, 50};
    EXPECT_TRUE(uitest::near(bl->screen_rect(), Rect{650, 275, 100, 50}));
    // A lone widget there moves, the shortest way (down rather than left).
    SceneObject* lone = w.create("lone", root);
    auto* ll = lone->add_component<UiLayout>();
    ll->anchor_low = ll->anchor_high = ll->pivot = {1, 0.5f};
    ll->size = {100, 50};
    EXPECT_TRUE(uitest::near(ll->screen_rect(), Rect{700, 150, 100, 50}));
    // Follows the screen's size, and a screen that leaves the part out ignores it.
    w.set_screen_size({1000, 600});
    EXPECT_TRUE(uitest::near(ll->screen_rect(), Rect{900, 150, 100, 50}));
    screen->keep_clear_of = {"banner"};
    EXPECT_TRUE(uitest::near(ll->screen_rect(), Rect{900, 275, 100, 50}));
}

}  // namespace
}  // namespace cs
