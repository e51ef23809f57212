#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cs
