#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/view/camera.h"

namespace cs {
namespace {

struct Pose {
    Vec3 position;
    Vec3 euler;
};

// Test names in the runner's list show the pose, not its bytes.
void PrintTo(const Pose& p, std::ostream* os) {
    *os << "at (" << p.position.x << ", " << p.position.y << ", " << p.position.z << ") turned (" << p.euler.x << ", "
        << p.euler.y << ", " << p.euler.z << ")";
}

class CameraProjection : public ::testing::TestWithParam<Pose> {
protected:
    World w;
    CameraView* camera = nullptr;
    void SetUp() override {
        w.set_screen_size({1280, 720});
        SceneObject* o = w.create("Main Camera");
        o->set_position(GetParam().position);
        o->set_euler(GetParam().euler);
        camera = o->add_component<CameraView>();
        camera->field_of_view = 50;
    }
};

TEST_P(CameraProjection, WorldToScreenAndScreenToRayAreInverse) {
    ASSERT_EQ(CameraView::main(w), camera);
    const SceneObject& o = camera->object();
    // Points in front of the camera, spread over the view, near and far.
    for (Vec3 local : {Vec3{0, 0, 5}, Vec3{1, -2, 7}, Vec3{-6, 3, 20}, Vec3{30, 10, 90}, Vec3{0.1f, 0.1f, 0.5f}}) {
        Vec3 p = o.transform_point(local);
        Vec3 s = camera->world_to_screen(p);
        EXPECT_NEAR(s.z, local.z, 1e-3);
        Ray r = camera->screen_point_to_ray({s.x, s.y});
        float t = dot(p - r.origin, r.direction);
        EXPECT_GT(t, 0);
        EXPECT_LT(distance(r.at(t), p), 1e-3) << local.x << " " << local.y << " " << local.z;
        // And back: a point along the ray lands on the same pixel.
        Vec3 back = camera->world_to_screen(r.at(t * 0.5f + 1));
        EXPECT_NEAR(back.x, s.x, 1e-2);
        EXPECT_NEAR(back.y, s.y, 1e-2);
    }
}

TEST_P(CameraProjection, ScreenEdgesMatchTheFieldOfView) {
    const SceneObject& o = camera->object();
    float half = std::tan(25 * kDegToRad) * 10;
    // The view axis is the screen centre; the vertical half angle reaches the top edge, the
    // horizontal one is wider by the aspect; the origin is the bottom left.
    Vec3 c = camera->world_to_screen(o.transform_point({0, 0, 10}));
    EXPECT_NEAR(c.x, 640, 1e-2);
    EXPECT_NEAR(c.y, 360, 1e-2);
    Vec3 top = camera->world_to_screen(o.transform_point({0, half, 10}));
    EXPECT_NEAR(top.y, 720, 1e-2);
    Vec3 left_bottom = camera->world_to_screen(o.transform_point({-half * 1280 / 720, -half, 10}));
    EXPECT_NEAR(left_bottom.x, 0, 1e-2);
    EXPECT_NEAR(left_bottom.y, 0, 1e-2);
    EXPECT_LT(camera->world_to_screen(o.transform_point({0, 0, -3})).z, 0);  // behind
    Ray r = camera->screen_point_to_ray({640, 360});
    EXPECT_NEAR(dot(r.direction, o.forward()), 1, 1e-5);
    EXPECT_NEAR(distance(r.origin, o.position()), camera->near_plane, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraProjection,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{5, 20, -20}, {45, 0, 0}},
                                           Pose{{-3, 7, 2}, {30, 135, 10}}, Pose{{0, 50, 0}, {90, 0, 0}}),
                         [](const auto& test_info) { return "pose" + std::to_string(test_info.index); });

TEST(Camera, MainCameraIsTheObjectTheSceneNames) {
    World w;
    w.create("Main Camera")->add_component<CameraView>();
    CameraView* other = w.create("Top")->add_component<CameraView>();
    EXPECT_NE(CameraView::main(w), other);
    w.set_main_camera_name("Top");
    EXPECT_EQ(CameraView::main(w), other);
    w.set_main_camera_name("Nothing");
    EXPECT_EQ(CameraView::main(w), nullptr);
}

// A camera that fits 16:9 keeps its view across on narrower screens by widening the view up and
// down, and keeps its vertical view on wider ones.
TEST(Camera, NarrowScreensWidenTheVerticalViewToKeepTheViewAcross) {
    World w;
    CameraView* cam = w.create("Main Camera")->add_component<CameraView>();
    cam->field_of_view = 50;
    cam->fit_aspect = 16.0f / 9.0f;
    const float across = std::tan(25 * kDegToRad) * 16 / 9;  // tan of the half view across at 16:9
    struct Case {
        Vec2 screen;
        float expected_tan_across;
        float expected_vertical;
    };
    for (Case c : {Case{{1280, 720}, across, 50}, Case{{1024, 768}, across, -1}, Case{{720, 1280}, across, -1},
                   Case{{2520, 1080}, std::tan(25 * kDegToRad) * 21 / 9, 50}}) {
        w.set_screen_size(c.screen);
        float v = cam->vertical_field_of_view();
        if (c.expected_vertical > 0) EXPECT_NEAR(v, c.expected_vertical, 1e-3) << c.screen.x;
        else EXPECT_GT(v, 50) << c.screen.x;
        EXPECT_NEAR(std::tan(v * 0.5f * kDegToRad) * cam->aspect(), c.expected_tan_across, 1e-3) << c.screen.x;
        // The right edge of the screen is where the view across ends.
        Vec3 edge = cam->world_to_screen(cam->object().transform_point({c.expected_tan_across * 10, 0, 10}));
        EXPECT_NEAR(edge.x, c.screen.x, 0.05f) << c.screen.x;
    }
    cam->fit_aspect = 0;  // fixed vertical view
    w.set_screen_size({720, 1280});
    EXPECT_FLOAT_EQ(cam->vertical_field_of_view(), 50);
}

// With a floor, screens narrower than it keep the vertical view of the floor's ratio: the view
// across narrows in step with the screen, so things keep their size on the screen's height.
TEST(Camera, BelowItsFloorTheVerticalViewStopsWidening) {
    World w;
    CameraView* cam = w.create("Main Camera")->add_component<CameraView>();
    cam->field_of_view = 50;
    cam->fit_aspect = 16.0f / 9.0f;
    cam->fit_aspect_floor = 0.75f;
    w.set_screen_size({1024, 768});  // above the floor: the view across of 16:9, as without one
    EXPECT_NEAR(std::tan(cam->vertical_field_of_view() * 0.5f * kDegToRad) * cam->aspect(), std::tan(25 * kDegToRad) * 16 / 9,
                1e-3);
    w.set_screen_size({750, 1000});  // at the floor
    const float at_floor = cam->vertical_field_of_view();
    EXPECT_NEAR(std::tan(at_floor * 0.5f * kDegToRad) * 0.75f, std::tan(25 * kDegToRad) * 16 / 9, 1e-3);
    for (Vec2 s : {Vec2{720, 1280}, Vec2{1080, 2340}}) {
        w.set_screen_size(s);
        EXPECT_FLOAT_EQ(cam->vertical_field_of_view(), at_floor) << s.x;
    }
    cam->fit_aspect_floor = 3;  // a floor above the fit ratio is the fit ratio: nothing widens
    EXPECT_NEAR(cam->vertical_field_of_view(), 50, 1e-3);
}

// With a narrowest ratio under the floor, phones taller than it keep the view across of that
// ratio: the vertical view widens again, so what fits across a 9:16 phone fits a 19.5:9 one.
TEST(Camera, BelowTheNarrowestRatioTheViewAcrossStopsNarrowing) {
    World w;
    CameraView* cam = w.create("Main Camera")->add_component<CameraView>();
    cam->field_of_view = 50;
    cam->fit_aspect = 16.0f / 9.0f;
    cam->fit_aspect_floor = 0.75f;
    cam->fit_aspect_narrowest = 9.0f / 16.0f;
    auto across = [&] { return std::tan(cam->vertical_field_of_view() * 0.5f * kDegToRad) * cam->aspect(); };
    const float wide = std::tan(25 * kDegToRad) * 16 / 9;
    struct Case {
        Vec2 screen;
        float expected_across;
    };
    for (Case c : {Case{{1024, 768}, wide}, Case{{750, 1000}, wide}, Case{{810, 1200}, wide * 0.675f / 0.75f},
                   Case{{720, 1280}, wide * 0.5625f / 0.75f}, Case{{1080, 2340}, wide * 0.5625f / 0.75f},
                   Case{{500, 2000}, wide * 0.5625f / 0.75f}}) {
        w.set_screen_size(c.screen);
        EXPECT_NEAR(across(), c.expected_across, 1e-3) << c.screen.x << " x " << c.screen.y;
    }
    // The vertical view is the floor's between the floor and the narrowest ratio, wider below.
    w.set_screen_size({720, 1280});
    const float at_narrowest = cam->vertical_field_of_view();
    w.set_screen_size({810, 1200});
    EXPECT_NEAR(cam->vertical_field_of_view(), at_narrowest, 1e-3);
    w.set_screen_size({1080, 2340});
    EXPECT_GT(cam->vertical_field_of_view(), at_narrowest + 5);
    // Above the floor it is the floor.
    cam->fit_aspect_narrowest = 2;
    w.set_screen_size({720, 1280});
    EXPECT_NEAR(across(), wide, 1e-3);
}

}  // namespace
}  // namespace cs
