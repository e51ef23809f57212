#include <gtest/gtest.h>

#include <cmath>

#include "engine/view/mesh_detail.h"

namespace cs {
namespace {

float outline_error(int level, float radius) {
    return radius * (1 - std::cos(kPi / static_cast<float>(kDetailSegments[static_cast<size_t>(level)])));
}

// Whatever the size, the outline drawn stays within half a pixel of the finest one's, and a
// larger shape never gets a coarser level than a smaller one.
TEST(MeshDetail, CoarserLevelsOnlyWhereTheOutlineStaysWithinHalfAPixel) {
    EXPECT_EQ(detail_level(0), kDetailLevels - 1);
    EXPECT_EQ(detail_level(1000), 0);
    int previous = kDetailLevels - 1;
    for (float r = 0; r < 40; r += 0.05f) {
        int level = detail_level(r);
        ASSERT_GE(level, 0);
        ASSERT_LT(level, kDetailLevels);
        if (level > 0) {
            ASSERT_LE(outline_error(level, r), 0.5f) << "radius " << r;
        }
        // The next coarser level would have been too coarse.
        if (level < kDetailLevels - 1) {
            ASSERT_GT(outline_error(level + 1, r), 0.5f) << "radius " << r;
        }
        ASSERT_LE(level, previous) << "radius " << r;
        previous = level;
    }
}

TEST(MeshDetail, BoundsHoldTheTransformedBoxAndRoundRadiusFollowsTheShape) {
    Mat4 model = Mat4::trs({3, 1, -2}, Quat::euler(20, 35, 10), {0.4f, 2, 1});
    MeshBounds b = mesh_bounds(model);
    EXPECT_NEAR(b.center.x, 3, 1e-5);
    EXPECT_NEAR(b.center.z, -2, 1e-5);
    EXPECT_NEAR(b.half_axes.x, 0.2f, 1e-5);
    EXPECT_NEAR(b.half_axes.y, 1, 1e-5);
    EXPECT_NEAR(b.half_axes.z, 0.5f, 1e-5);
    float farthest = 0;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) farthest = std::max(farthest, distance(model.transform_point({x, y, z}), b.center));
    EXPECT_NEAR(farthest, b.radius, 1e-4);

    struct Case {
        MeshKind kind;
        float radius;
    } cases[] = {{MeshKind::sphere, 1},    {MeshKind::capsule, 0.5f}, {MeshKind::cylinder, 0.5f},
                 {MeshKind::cone, 0.5f},   {MeshKind::ring, 0.5f},    {MeshKind::box, 0},
                 {MeshKind::plane, 0}};
    for (const Case& c : cases) EXPECT_NEAR(round_radius(c.kind, b), c.radius, 1e-5) << mesh_kind_name(c.kind);
}

// A camera at the origin looking along +z.
TEST(Frustum, KeepsWhatTheViewCanSeeAndWhatReachesIntoIt) {
    Frustum f = Frustum::of(Mat4::perspective(60, 16.0f / 9.0f, 0.5f, 100));
    EXPECT_TRUE(f.sees({0, 0, 10}, 0.5f));
    EXPECT_FALSE(f.sees({0, 0, -5}, 1));       // behind
    EXPECT_FALSE(f.sees({0, 0, 150}, 10));     // past the far plane
    EXPECT_FALSE(f.sees({0, 20, 10}, 1));      // far above the view
    EXPECT_TRUE(f.sees({0, 6.5f, 10}, 1));     // its edge pokes in at the top (tan 30 * 10 = 5.77)
    EXPECT_TRUE(f.sees({0, 0, 0.2f}, 0.4f));   // reaches past the near plane
    // A sphere above the view whose way down crosses it, and one whose way does not.
    EXPECT_TRUE(f.sees_swept({0, 20, 10}, {0, -20, 10}, 1));
    EXPECT_FALSE(f.sees_swept({0, 20, -10}, {0, -20, -10}, 1));
}

}  // namespace
}  // namespace cs
