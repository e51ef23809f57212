#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/mesh_batches.h"
#include "engine/view/mesh_detail.h"

namespace cs {
namespace {

// A camera at the origin looking along +z on a 720-pixel-high screen, and a sun straight down
// whose shadow map covers a box of 150 around the origin.
struct Batching : ::testing::Test {
    DrawList list;
    MeshView view;
    MeshFrame frame;

    void SetUp() override {
        view.view_projection = Mat4::perspective(60, 16.0f / 9.0f, 0.5f, 400);
        view.screen_height = 720;
        view.shadows = true;
        for (int i : {0, 5, 10}) view.shadow.m[i] = 1.0f / 75;
        view.sun_direction = {0, -1, 0};
        view.shadow_texel = 150.0f / 1024;
    }
    size_t add(MeshKind kind, Vec3 at, Vec3 size = Vec3::one(), Color color = {0.5f, 0.5f, 0.5f, 1}) {
        list.meshes.push_back({kind, Mat4::trs(at, Quat::euler(0, 30, 0), size), color, true});
        return list.meshes.size() - 1;
    }
    void build() { build_mesh_frame(list, view, frame); }
    static size_t instances(const std::vector<MeshBatch>& batches) {
        size_t n = 0;
        for (const MeshBatch& b : batches) n += b.count;
        return n;
    }
    // The batch holding the instance whose model's translation is `at`; nullptr when none does.
    const MeshBatch* batch_of(const std::vector<MeshBatch>& batches, Vec3 at) const {
        for (const MeshBatch& b : batches)
            for (size_t i = b.first; i < b.first + b.count; ++i) {
                const float* m = &frame.instances[i * kInstanceFloats];
                if (distance(Vec3{m[12], m[13], m[14]}, at) < 1e-4f) return &b;
            }
        return nullptr;
    }
};

TEST_F(Batching, OneBatchPerShapeWithEveryInstanceAsDrawn) {
    for (int i = 0; i < 5; ++i) add(MeshKind::box, {static_cast<float>(i), 0, 20});
    for (int i = 0; i < 3; ++i) add(MeshKind::cone, {static_cast<float>(i), 2, 20});
    list.meshes[1].color = {0.1f, 0.2f, 0.3f, 1};
    list.meshes[1].lit = false;
    build();
    ASSERT_EQ(frame.opaque.size(), 2u);
    EXPECT_EQ(frame.opaque[0].kind, MeshKind::box);
    EXPECT_EQ(frame.opaque[0].count, 5u);
    EXPECT_EQ(frame.opaque[1].kind, MeshKind::cone);
    EXPECT_EQ(frame.opaque[1].count, 3u);
    EXPECT_TRUE(frame.blended.empty());
    // Each instance carries its model matrix, colour and lit flag.
    const MeshBatch* b = batch_of(frame.opaque, {1, 0, 20});
    ASSERT_NE(b, nullptr);
    size_t i = b->first;
    while (frame.instances[i * kInstanceFloats + 12] != 1.0f) ++i;
    const float* inst = &frame.instances[i * kInstanceFloats];
    EXPECT_TRUE(std::equal(inst, inst + 16, list.meshes[1].model.m));
    EXPECT_EQ((Color{inst[16], inst[17], inst[18], inst[19]}), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(inst[20], 0.0f);
}

TEST_F(Batching, RoundShapesGetCoarserWithDistanceAndBoxesDoNot) {
    add(MeshKind::sphere, {0, 0, 3});
    add(MeshKind::sphere, {0, 0, 60});
    add(MeshKind::sphere, {0, 0, 300});
    add(MeshKind::box, {5, 0, 300});
    build();
    const MeshBatch* near = batch_of(frame.opaque, {0, 0, 3});
    const MeshBatch* mid = batch_of(frame.opaque, {0, 0, 60});
    const MeshBatch* far = batch_of(frame.opaque, {0, 0, 300});
    ASSERT_TRUE(near && mid && far);
    EXPECT_EQ(near->level, 0);
    EXPECT_GT(mid->level, near->level);
    EXPECT_EQ(far->level, kDetailLevels - 1);
    for (const MeshBatch& b : frame.opaque) {
        if (b.kind == MeshKind::box) {
            EXPECT_EQ(b.level, 0);
        }
    }
}

TEST_F(Batching, OnlyWhatTheCameraSeesIsDrawnAndOnlyShadowsThatCanFallInViewAreCast) {
    add(MeshKind::box, {0, 0, 20});      // in view
    add(MeshKind::box, {0, 0, -20});     // behind the camera, its shadow too
    add(MeshKind::box, {0, 12, 10});     // above the view: unseen, but its shadow falls in it
    add(MeshKind::box, {500, 0, 20});    // far to the side, outside the shadow map as well
    add(MeshKind::plane, {0, -1, 20}, {50, 1, 50});  // ground: seen, receives only
    build();
    EXPECT_NE(batch_of(frame.opaque, {0, 0, 20}), nullptr);
    EXPECT_EQ(batch_of(frame.opaque, {0, 0, -20}), nullptr);
    EXPECT_EQ(batch_of(frame.opaque, {0, 12, 10}), nullptr);
    EXPECT_EQ(batch_of(frame.opaque, {500, 0, 20}), nullptr);
    EXPECT_NE(batch_of(frame.opaque, {0, -1, 20}), nullptr);

    EXPECT_NE(batch_of(frame.shadow_casters, {0, 0, 20}), nullptr);
    EXPECT_EQ(batch_of(frame.shadow_casters, {0, 0, -20}), nullptr);
    EXPECT_NE(batch_of(frame.shadow_casters, {0, 12, 10}), nullptr);
    EXPECT_EQ(batch_of(frame.shadow_casters, {500, 0, 20}), nullptr);
    EXPECT_EQ(batch_of(frame.shadow_casters, {0, -1, 20}), nullptr);
    EXPECT_EQ(instances(frame.shadow_casters), 2u);

    view.shadows = false;
    build();
    EXPECT_TRUE(frame.shadow_casters.empty());
}

TEST_F(Batching, SeeThroughMirroredAndConeLitMeshesGoToTheirOwnBatches) {
    add(MeshKind::sphere, {0, 0, 20}, Vec3::one(), {1, 1, 1, 0.5f});
    add(MeshKind::box, {2, 0, 20}, {-1, 1, 1});
    add(MeshKind::box, {-2, 0, 20});
    add(MeshKind::box, {6, 0, 40});
    list.cone_lights.push_back({{-2, 10, 20}, {0, -1, 0}, std::cos(15 * kDegToRad), 20, {1, 0, 0, 1}});
    build();
    const MeshBatch* clear = batch_of(frame.blended, {0, 0, 20});
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(batch_of(frame.opaque, {0, 0, 20}), nullptr);
    const MeshBatch* mirrored = batch_of(frame.opaque, {2, 0, 20});
    ASSERT_NE(mirrored, nullptr);
    EXPECT_TRUE(mirrored->mirrored);
    const MeshBatch* lit = batch_of(frame.opaque, {-2, 0, 20});
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->cone_lit);
    EXPECT_FALSE(lit->mirrored);
    const MeshBatch* plain = batch_of(frame.opaque, {6, 0, 40});
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->cone_lit);
    EXPECT_FALSE(plain->mirrored);
}

// Nearest first, so that what is hidden fails the depth test before it is shaded; the large
// ground after everything else.
TEST_F(Batching, OpaqueMeshesNearestFirstAndTheGroundLast) {
    add(MeshKind::box, {0, -0.5f, 60}, {300, 1, 300});
    add(MeshKind::box, {0, 0, 40});
    add(MeshKind::box, {1, 0, 10});
    add(MeshKind::box, {-1, 0, 25});
    build();
    std::vector<float> depths;
    for (const MeshBatch& b : frame.opaque)
        for (size_t i = b.first; i < b.first + b.count; ++i) depths.push_back(frame.instances[i * kInstanceFloats + 14]);
    EXPECT_EQ(depths, (std::vector<float>{10, 25, 40, 60}));
}

TEST(ConeReach, SpheresInsideTouchingAndOutsideTheCone) {
    ConeLightDraw cone{{0, 10, 0}, {0, -1, 0}, std::cos(20 * kDegToRad), 12, {1, 1, 1, 1}};
    struct Case {
        Vec3 center;
        float radius;
        bool reached;
    } cases[] = {
        {{0, 0, 0}, 0.5f, true},      // on the axis, within range
        {{0, -5, 0}, 0.5f, false},    // on the axis, out of range
        {{3, 0, 0}, 0.5f, true},      // inside the cone's edge (10 * tan 20 = 3.6)
        {{4.5f, 0, 0}, 0.5f, false},  // just outside it
        {{4.5f, 0, 0}, 1.5f, true},   // a larger sphere there reaches in
        {{0, 12, 0}, 0.5f, false},    // behind the apex
        {{0, 10.2f, 0}, 0.5f, true},  // around the apex
    };
    for (const Case& c : cases)
        EXPECT_EQ(cone_reaches(cone, c.center, c.radius), c.reached) << c.center.x << ", " << c.center.y << " r " << c.radius;
}

}  // namespace
}  // namespace cs
