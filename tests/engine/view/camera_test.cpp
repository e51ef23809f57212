#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/view/camera.h"

namespace cs {
namespace {

struct Pose {
    Vec3 position;
    Vec3 euler;
};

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

}  // namespace
}  // namespace cs
