#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/view/lights.h"
#include "engine/engine_types.h"
#include "engine/input/input.h"
#include "engine/view/camera.h"
#include "engine/render/draw_list.h"
#include "engine/scene/content_library.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace cs {
namespace {

// A camera looking down at a mesh on a scaled parent, a hidden mesh, a unit with a world-space
// bar, and an interface: an image button, a half-filled image in a see-through panel, a label.
const char* kScene = R"({"main_camera": "Cam", "objects": [
  {"name": "Cam", "position": [0, 10, -20], "rotation": [25, 10, 0],
   "components": [{"type": "CameraView", "fieldOfView": 50, "nearPlane": 0.5, "farPlane": 200}]},
  {"name": "Parent", "position": [2, 0, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
    {"name": "Tower", "position": [1, 0, 0], "components": [
      {"type": "MeshShape", "shape": "cylinder", "size": [1, 4, 1], "offset": [0, 2, 0], "color": [0.2, 0.3, 0.9]}]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "MeshShape"}]},
  {"name": "Switched off", "components": [{"type": "MeshShape", "shape": "sphere"}]},
  {"name": "Unit", "position": [0, 0, 5], "children": [
    {"name": "Health", "position": [0, 2.5, 0], "children": [
      {"name": "Healthbar", "components": [{"type": "UiSlider", "min": 0, "max": 100, "value": 25,
        "backColor": [0.08, 0.08, 0.08, 0.85], "fillEmpty": [1, 0, 0.15], "fillHalf": [1, 1, 0.15],
        "fillFull": [0, 1, 0.15], "barSize": [1.6, 0.22], "barBorder": 0.04}]}]}]},
  {"name": "Canvas", "components": [{"type": "UiScreen"}], "children": [
    {"name": "Buy", "components": [{"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [0, 0], "pivot": [0, 0],
                                    "offset": [10, 10], "size": [100, 40]},
       {"type": "UiImage", "color": [0.5, 1, 1, 1]}, {"type": "UiButton"}]},
    {"name": "Panel", "components": [{"type": "UiPanel", "alpha": 0.5}], "children": [
      {"name": "Mana", "components": [{"type": "UiLayout", "size": [200, 20]},
         {"type": "UiImage", "color": [0, 0, 1, 1], "fill": 0.25, "sprite": "mana_bar"}]},
      {"name": "Title", "components": [{"type": "UiLayout", "size": [300, 50]},
         {"type": "UiLabel", "text": "Wave 3", "textSize": 20, "align": "left"}]}]},
    {"name": "Bar", "components": [{"type": "UiLayout", "size": [100, 10], "offset": [0, -100]},
       {"type": "UiSlider", "value": 0.5}]}]}]})";

struct RenderScene : ::testing::Test {
    World world;
    ContentLibrary content{"/nonexistent"};
    void SetUp() override {
        register_engine_types();
        world.set_screen_size({800, 600});
        ASSERT_TRUE(content.load_scene_text(world, kScene, "render.json"));
        world.find("Switched off")->get_component<MeshShape>()->set_enabled(false);
    }
    DrawList scene() {
        DrawList l;
        collect_scene(world, l);
        return l;
    }
    DrawList ui(float density = 1) {
        DrawList l;
        collect_interface(world, {density}, l);
        return l;
    }
};

TEST_F(RenderScene, MeshesTakeTheirObjectsTransformAndOnlyShownEnabledOnesAreDrawn) {
    DrawList l = scene();
    ASSERT_EQ(l.meshes.size(), 1u);
    const MeshDraw& m = l.meshes[0];
    EXPECT_EQ(m.kind, MeshKind::cylinder);
    EXPECT_EQ(m.color, (Color{0.2f, 0.3f, 0.9f, 1}));
    // The tower stands at parent + yaw 90 of (1, 0, 0) * 2 = (2, 0, 1); its base-to-top box is
    // 4 high before the parent's scale, so the mesh runs from y 0 to y 8.
    SceneObject* tower = world.find("Parent/Tower").get();
    Vec3 base = m.model.transform_point({0, -0.5f, 0}), top = m.model.transform_point({0, 0.5f, 0});
    Vec3 at = tower->position();
    EXPECT_NEAR(at.x, 2, 1e-4);
    EXPECT_NEAR(at.z, 1, 1e-4);
    EXPECT_NEAR(base.x, at.x, 1e-4);
    EXPECT_NEAR(base.y, 0, 1e-4);
    EXPECT_NEAR(top.y, 8, 1e-4);
    // Width: 1 before scale, 2 after, on x and z alike (the yaw swaps them).
    Vec3 side = m.model.transform_point({0.5f, -0.5f, 0});
    EXPECT_NEAR(distance(side, base), 1, 1e-4);
}

TEST_F(RenderScene, ProjectionAgreesWithTheCamerasScreenPoints) {
    DrawList l = scene();
    ASSERT_TRUE(l.has_camera);
    CameraView* cam = CameraView::main(world);
    Mat4 vp = l.projection * l.view;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{5, 3, 10}, Vec3{-8, 1, 40}, Vec3{2, 8, 1}}) {
        Vec3 ndc = vp.transform_point(p);
        Vec3 s = cam->world_to_screen(p);
        EXPECT_NEAR((ndc.x + 1) * 400, s.x, 0.05f) << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR((ndc.y + 1) * 300, s.y, 0.05f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
}

TEST_F(RenderScene, WorldSliderBecomesACameraFacingBarFilledToItsValue) {
    DrawList l = scene();
    // The slider under the canvas is a screen widget; only the unit's one is in the world.
    ASSERT_EQ(l.billboards.size(), 2u);
    const Billboard &back = l.billboards[0], &fill = l.billboards[1];
    Vec3 bar = world.find("Unit/Health/Healthbar")->position();
    EXPECT_LT(distance(back.center, bar), 1e-4);
    EXPECT_NEAR(fill.size.x, (back.size.x - 0.08f) * 0.25f, 1e-4);
    // The fill starts at the back's left edge (along the camera's right axis).
    Vec3 left_of_back = back.center - l.camera_right * ((back.size.x - 0.08f) * 0.5f);
    Vec3 left_of_fill = fill.center - l.camera_right * (fill.size.x * 0.5f);
    EXPECT_LT(distance(left_of_back, left_of_fill), 0.03f);
    // The colours are the slider's own: a quarter left lies halfway from empty to half full.
    EXPECT_EQ(back.color, (Color{0.08f, 0.08f, 0.08f, 0.85f}));
    EXPECT_NEAR(fill.color.r, 1, 1e-5);
    EXPECT_NEAR(fill.color.g, 0.5f, 1e-5);
    EXPECT_NEAR(fill.color.b, 0.15f, 1e-5);

    // An image on the bar's object gives the fill its colour (a side's colour in the two-player
    // battle) instead of the green-to-red of the health left.
    world.find("Unit/Health/Healthbar")->add_component<UiImage>()->color = {0, 0, 1, 1};
    EXPECT_EQ(scene().billboards[1].color, Color(0, 0, 1, 1));

    world.find("Unit/Health/Healthbar")->get_component<UiSlider>()->set_value(0);
    EXPECT_EQ(scene().billboards.size(), 1u);  // empty: the back only
}

TEST_F(RenderScene, ParticlesAreTheLiveOnesOfEachPlayingEffectAndConeLightsAreCapped) {
    SceneObject* dust = world.create("Dust");
    dust->set_position({3, 0, 3});
    auto* e = dust->add_component<ParticleEffect>();
    e->rate = 20;
    e->lifetime = 0.5f;
    e->speed = 2;
    e->play();
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    size_t bar = 2;
    DrawList l = scene();
    ASSERT_GT(e->alive(), 5);
    EXPECT_EQ(l.billboards.size(), bar + static_cast<size_t>(e->alive()));
    for (size_t i = 0; i < l.billboards.size() - bar; ++i) {
        const Billboard& b = l.billboards[i];
        EXPECT_TRUE(b.round);
        EXPECT_GE(b.center.y, 0);                       // thrown upwards
        EXPECT_LE(distance(b.center, {3, 0, 3}), 2 * 0.5f + 1e-3f);  // no farther than speed * lifetime
    }
    e->stop();
    EXPECT_EQ(scene().billboards.size(), bar);

    for (int i = 0; i < 6; ++i) {
        SceneObject* o = world.create("Aim " + std::to_string(i));
        o->set_position({float(i), 8, 0});
        o->set_euler({90, 0, 0});  // pointing straight down
        auto* c = o->add_component<ConeLight>();
        c->cone_angle = 60;
        c->intensity = 2;
        c->color = {1, 0.5f, 0, 1};
    }
    l = scene();
    ASSERT_EQ(l.cone_lights.size(), kMaxConeLights);
    const ConeLightDraw& c = l.cone_lights[0];
    EXPECT_NEAR(c.direction.y, -1, 1e-4);
    EXPECT_NEAR(c.cos_half_angle, std::cos(30 * kDegToRad), 1e-5);
    EXPECT_EQ(c.color, (Color{2, 1, 0, 1}));
}

TEST_F(RenderScene, InterfaceItemsFollowTintsFillPanelAlphaAndDrawingOrder) {
    auto& button = *world.find("Buy")->get_component<UiButton>();
    struct Case {
        bool pressed, clickable;
        Color tint;
    } cases[] = {{false, true, button.tint_normal}, {true, true, button.tint_pressed}, {false, false, button.tint_disabled}};
    for (const Case& c : cases) {
        button.pressed = c.pressed;
        button.clickable = c.clickable;
        DrawList l = ui();
        ASSERT_GE(l.ui.size(), 1u);
        const ScreenItem& buy = l.ui[0];
        EXPECT_EQ(buy.rect, (Rect{10, 10, 100, 40}));
        EXPECT_NEAR(buy.color.r, 0.5f * c.tint.r, 1e-5);
        EXPECT_NEAR(buy.color.a, c.tint.a, 1e-5);
    }
    DrawList l = ui();
    ASSERT_EQ(l.ui.size(), 5u);  // button, mana image, title, slider back and fill
    const ScreenItem &mana = l.ui[1], &title = l.ui[2];
    EXPECT_EQ(mana.rect, (Rect{300, 290, 50, 20}));  // a quarter of 200 wide, from the left
    EXPECT_NEAR(mana.color.a, 0.5f, 1e-5);
    EXPECT_EQ(mana.sprite, "mana_bar") << "an image quad carries its sprite and the share shown";
    EXPECT_FLOAT_EQ(mana.fill, 0.25f);
    EXPECT_EQ(l.ui[0].sprite, "") << "no sprite: a plain box";
    EXPECT_EQ(title.kind, ScreenItem::Kind::text);
    EXPECT_EQ(title.text, "Wave 3");
    EXPECT_EQ(title.align, TextAlign::left);
    EXPECT_NEAR(title.color.a, 0.5f, 1e-5);
    EXPECT_EQ(l.ui[4].rect.width, 50);  // the screen slider's fill is half its width
}

TEST_F(RenderScene, APictureWidgetCarriesItsTextureAndAHiddenOneDrawsNothing) {
    SceneObject* canvas = world.find("Canvas").get();
    SceneObject* o = world.create("Thumb", canvas);
    auto* layout = o->add_component<UiLayout>();
    layout->size = {64, 32};
    auto* picture = o->add_component<UiPicture>();
    auto* panel = o->add_component<UiPanel>();
    picture->set_texture(Texture::make(2, 1, {255, 0, 0, 255, 0, 255, 0, 255}));

    DrawList shown = ui();
    ASSERT_EQ(shown.ui.size(), 6u);
    EXPECT_EQ(shown.ui.back().texture, picture->texture);
    EXPECT_EQ(shown.ui.back().rect.width, 64);

    // An invisible picture (or image) adds no quad and lends its texture or sprite to nothing.
    panel->alpha = 0;
    auto* image = o->add_component<UiImage>();
    image->sprite = "thumb_frame";
    image->set_enabled(false);
    DrawList hidden = ui();
    ASSERT_EQ(hidden.ui.size(), 5u);
    for (const ScreenItem& it : hidden.ui) EXPECT_FALSE(it.texture);
    image->set_enabled(true);
    hidden = ui();
    ASSERT_EQ(hidden.ui.size(), 5u);
    for (const ScreenItem& it : hidden.ui) EXPECT_NE(it.sprite, "thumb_frame");
}

TEST_F(RenderScene, GuiBoxesAreFlippedToScreenPointsAndScaledForDensity) {
    GuiStyle style;
    style.border = 2;
    style.text_size = 10;
    world.service<Gui>();
    world.step(1.0f / 60);  // the GUI pass starts a frame of its own
    world.service<Gui>().box({20, 30, 100, 50}, "Pause", style);
    DrawList l = ui(2);
    size_t boxes = 0;
    const ScreenItem* text = nullptr;
    for (const ScreenItem& it : l.ui) {
        if (it.kind == ScreenItem::Kind::text && it.text == "Pause") text = &it;
        if (it.kind == ScreenItem::Kind::quad && it.rect == (Rect{20, 520, 100, 50})) ++boxes;
    }
    EXPECT_EQ(boxes, 1u);  // 600 - 30 - 50 from the bottom
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text_size, 20);
    // The border is four strips of twice the style's width inside the box.
    size_t strips = 0;
    for (const ScreenItem& it : l.ui)
        if (it.kind == ScreenItem::Kind::quad && (it.rect.width == 4 || it.rect.height == 4)) ++strips;
    EXPECT_EQ(strips, 4u);
}

TEST_F(RenderScene, CursorImageIsDrawnWithItsHotSpotOnThePointerOnlyWhenSet) {
    Input& in = world.service<Input>();
    in.move_pointer({400, 100});
    world.step(1.0f / 60);
    size_t plain = ui().ui.size();
    // A point in the middle (a cross) and one at the top left (an arrow's tip).
    for (auto [hot, left, top] : {std::tuple{Vec2{16, 16}, 384.0f, 116.0f}, std::tuple{Vec2{1, 1}, 399.0f, 101.0f}}) {
        in.set_cursor({"aim", hot});
        DrawList l = ui();
        ASSERT_EQ(l.ui.size(), plain + 1);
        const ScreenItem& c = l.ui.back();
        EXPECT_EQ(c.kind, ScreenItem::Kind::quad);
        EXPECT_EQ(c.sprite, "aim");
        EXPECT_NEAR(c.rect.x, left, 1e-4);
        EXPECT_NEAR(c.rect.y + c.rect.height, top, 1e-4);
        EXPECT_LE(c.rect.width, 32) << "small enough not to hide the spot";
    }
}

// The ad network describes its own views: drawn over every widget, at their anchors, sized for
// the screen (800x600: five sixths of their size); the renderer names no ad type.
TEST_F(RenderScene, TheAdNetworksViewsAreDrawnOverTheInterfaceAtTheirAnchors) {
    auto& ads = static_cast<LocalAdNetwork&>(ad_mediation(world));
    ads.initialise();
    const size_t plain = ui().ui.size();
    ads.create_banner("banner", ScreenAnchor::bottom_center);
    ads.create_rectangle("rect", ScreenAnchor::top_left);
    EXPECT_EQ(ui().ui.size(), plain) << "made, not shown";
    ads.show_banner("banner");
    ads.show_rectangle("rect");
    DrawList l = ui();
    ASSERT_GT(l.ui.size(), plain);
    const ScreenItem *banner = nullptr, *rect = nullptr;
    for (size_t i = plain; i < l.ui.size(); ++i) {
        if (l.ui[i].text == "Ad: banner") banner = &l.ui[i];
        if (l.ui[i].text == "Ad: rectangle") rect = &l.ui[i];
    }
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(rect, nullptr);
    const float k = 600.0f / 720;
    EXPECT_NEAR(banner->rect.x, (800 - 320 * k) / 2, 1e-3);
    EXPECT_NEAR(banner->rect.y, 0, 1e-3);
    EXPECT_NEAR(banner->rect.width, 320 * k, 1e-3);
    EXPECT_NEAR(rect->rect.x, 0, 1e-3);
    EXPECT_NEAR(rect->rect.y, 600 - 250 * k, 1e-3);
    EXPECT_NEAR(rect->rect.height, 250 * k, 1e-3);
    ads.hide_banner("banner");
    ads.hide_rectangle("rect");
    EXPECT_EQ(ui().ui.size(), plain);
}

}  // namespace
}  // namespace cs
