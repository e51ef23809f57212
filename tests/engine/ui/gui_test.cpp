/*
 * Checks the boxes that a component draws during a world step, from the style in its scene data
 * through the Gui service's command list to the snapshot. Each box must vanish after a step that
 * does not draw it again. Separate tests cover the conversion from top-left to screen coordinates
 * and the refusal of a scene whose style has an unknown field.
 */
#include <gtest/gtest.h>

#include "engine/scene/snapshot.h"
#include "support/ui_test_scene.h"

namespace cs {
namespace {

using uitest::Probe;
using uitest::UiScene;

// Sets colour and border but no text size, so the test can also see the default fill the gap.
const char* kStyled = R"({"objects": [{"name": "Selector",
  "components": [{"type": "UiProbe", "style": {"color": [1, 0, 0, 0.5], "border": 2}}]}]})";

TEST(Gui, BoxDrawnInThePassBelongsToThatFrameOnly) {
    UiScene s(kStyled);
    ASSERT_TRUE(s.loaded) << s.content.last_error();
    Probe& p = s.component<Probe>("Selector");
    Gui& gui = s.world.service<Gui>();

    p.draw_box = true;
    s.step();
    ASSERT_EQ(gui.commands().size(), 1u);
    const GuiCommand& c = gui.commands()[0];
    EXPECT_EQ(c.rect, (Rect{10, 20, 30, 40}));
    EXPECT_EQ(c.text, "box of Selector");
    EXPECT_EQ(c.style.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(c.style.border, 2);
    EXPECT_EQ(c.style.text_size, GuiStyle{}.text_size);  // left out of the data
    EXPECT_EQ(gui.frame(), s.world.time().frame);

    // The dump shows the frame's boxes.
    Snapshotter snap;
    auto j = snap.take(s.world);
    ASSERT_EQ(j["gui"]["boxes"].size(), 1u);
    EXPECT_EQ(j["gui"]["boxes"][0]["text"], "box of Selector");
    EXPECT_EQ(j["gui"]["boxes"][0]["rect"], nlohmann::json::parse("[10, 20, 30, 40]"));

    // One step without drawing is enough to empty the list, and the next snapshot must agree with
    // it.
    p.draw_box = false;
    s.step();
    EXPECT_TRUE(gui.commands().empty());
    EXPECT_TRUE(snap.take(s.world)["gui"]["boxes"].empty());
}

// Only y changes: 600 - 20 - 40 = 540.
TEST(Gui, TopLeftRectangleMapsToTheScreen) {
    // 10 from the left, 20 from the top, 30 x 40, on a screen 600 high: bottom edge at 540.
    EXPECT_EQ(Gui::to_screen({10, 20, 30, 40}, 600), (Rect{10, 540, 30, 40}));
}

TEST(Gui, UnknownStyleFieldStopsTheLoad) {
    UiScene s(R"({"objects": [{"name": "S", "components": [{"type": "UiProbe", "style": {"colour": [1, 0, 0, 1]}}]}]})");
    EXPECT_FALSE(s.loaded);
    // The message must name the offending key, so whoever wrote the data can find it.
    EXPECT_NE(s.content.last_error().find("colour"), std::string::npos) << s.content.last_error();
}

}  // namespace
}  // namespace cs
