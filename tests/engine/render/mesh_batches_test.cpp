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
    // An object at `at` carrying `shapes` (kind, offset on the object, size, colour).
    struct Shape {
        MeshKind kind;
        Vec3 offset, size;
        Color color{0.5f, 0.5f, 0.5f, 1};
    };
    void add_object(Vec3 at, const std::vector<Shape>& shapes) {
        const Mat4 object = Mat4::trs(at, Quat::euler(0, 30, 0), {1.6f, 1.6f, 1.6f});
        list.objects.push_back(object);
        for (const Shape& s : shapes) {
            const Mat4 local = Mat4::trs(s.offset, Quat{}, s.size);
            list.meshes.push_back({s.kind, object * local, s.color, true, static_cast<int>(list.objects.size()) - 1, local});
        }
    }
    // A small figure: two legs, a body, a round head.
    static std::vector<Shape> figure() {
        return {{MeshKind::box, {-0.15f, 0.4f, 0}, {0.22f, 0.8f, 0.3f}},
                {MeshKind::box, {0.15f, 0.4f, 0}, {0.22f, 0.8f, 0.3f}},
                {MeshKind::box, {0, 1.2f, 0}, {0.8f, 0.85f, 0.5f}, {0.8f, 0.1f, 0.1f, 1}},
                {MeshKind::cylinder, {0, 1.9f, 0}, {0.5f, 0.5f, 0.5f}}};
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

TEST_F(Batching, AnObjectsShapesAreOneInstanceOfItsMergedMeshInBothPasses) {
    add_object({0, 0, 20}, figure());
    add_object({3, 0, 20}, figure());
    add(MeshKind::box, {-3, 0, 20});  // a lone shape stays a primitive
    build();
    ASSERT_EQ(frame.looks.size(), 2u);  // the picture's levels and the shadow map's
    const MeshBatch* seen = batch_of(frame.opaque, {0, 0, 20});
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen, batch_of(frame.opaque, {3, 0, 20}));
    EXPECT_EQ(seen->count, 2u);
    ASSERT_GE(seen->look, 0);
    EXPECT_FALSE(seen->mirrored);
    // The instance is the object; the merged mesh holds each shape's transform, colour and level.
    EXPECT_TRUE(std::equal(list.objects[0].m, list.objects[0].m + 16, &frame.instances[seen->first * kInstanceFloats]));
    const std::vector<LookPart> parts = frame.looks[static_cast<size_t>(seen->look)];
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_TRUE(std::equal(parts[2].local.m, parts[2].local.m + 16, list.meshes[2].local.m));
    EXPECT_EQ(parts[2].color, (Color{0.8f, 0.1f, 0.1f, 1}));
    EXPECT_EQ(parts[3].kind, MeshKind::cylinder);
    const MeshBatch* cast = batch_of(frame.shadow_casters, {0, 0, 20});
    ASSERT_NE(cast, nullptr);
    EXPECT_GE(cast->look, 0);
    EXPECT_EQ(cast->count, 2u);
    const MeshBatch* lone = batch_of(frame.opaque, {-3, 0, 20});
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->look, -1);
    EXPECT_EQ(instances(frame.opaque), 3u);

    // The next frame finds the same merged meshes; further away the round head gets coarser.
    build();
    EXPECT_EQ(frame.looks.size(), 2u);
    list.meshes.clear();
    list.objects.clear();
    add_object({0, 0, 200}, figure());
    build();
    const MeshBatch* far = batch_of(frame.opaque, {0, 0, 200});
    ASSERT_NE(far, nullptr);
    ASSERT_LT(static_cast<size_t>(far->look), frame.looks.size());
    EXPECT_GT(frame.looks[static_cast<size_t>(far->look)][3].level, parts[3].level);
}

TEST(LookTolerance, HalfAPixelForTallObjectsGrowingAsTheyShrinkToACap) {
    struct Case {
        float height, tolerance;
    };
    for (const Case& c : {Case{1000, 0.5f}, Case{kFineLookHeight, 0.5f}, Case{kFineLookHeight / 2, 1},
                          Case{kFineLookHeight / 4, 2}, Case{5, kFarLookTolerance}, Case{0, kFarLookTolerance}}) {
        EXPECT_FLOAT_EQ(look_tolerance(c.height), c.tolerance) << c.height;
    }
}

TEST_F(Batching, AnObjectSmallOnTheScreenHasCoarserRoundShapesThanTheHalfPixelRule) {
    // Figures with a wide round hat: one near (tall on the screen), one far (a few dozen pixels).
    std::vector<Shape> hatted = figure();
    hatted[3].size = {2, 0.5f, 2};
    add_object({0, 0, 8}, hatted);
    add_object({0, 0, 120}, hatted);
    build();
    const float pixels = view.view_projection.m[5] * 0.5f * view.screen_height;
    auto hat_level = [&](Vec3 at) {
        const MeshBatch* b = batch_of(frame.opaque, at);
        EXPECT_NE(b, nullptr);
        return b ? frame.looks[static_cast<size_t>(b->look)][3].level : -1;
    };
    // The hat's radius in world units, and what the half-pixel rule alone gives at each depth.
    const float radius = round_radius(MeshKind::cylinder, mesh_bounds(list.meshes[3].model));
    const int near_rule = detail_level(radius * pixels / 8), far_rule = detail_level(radius * pixels / 120);
    EXPECT_EQ(hat_level({0, 0, 8}), near_rule);  // tall on the screen: the half-pixel rule
    EXPECT_GT(hat_level({0, 0, 120}), far_rule);
    EXPECT_LT(far_rule, kDetailLevels - 1);  // the case would show nothing otherwise
}

TEST_F(Batching, ObjectsWithSeeThroughFlatOrMirroredShapesAreDrawnShapeByShape) {
    std::vector<Shape> clear = figure(), flat = figure(), mirrored = figure();
    clear[2].color.a = 0.5f;
    flat.push_back({MeshKind::ring, {0, 0.05f, 0}, {2, 0.02f, 2}});
    mirrored[1].size.x = -0.22f;
    add_object({0, 0, 20}, clear);
    add_object({3, 0, 20}, flat);
    add_object({-3, 0, 20}, mirrored);
    build();
    EXPECT_TRUE(frame.looks.empty());
    for (const auto* batches : {&frame.opaque, &frame.blended, &frame.shadow_casters})
        for (const MeshBatch& b : *batches) EXPECT_EQ(b.look, -1);
    EXPECT_EQ(instances(frame.opaque) + instances(frame.blended), 3 * 4u + 1);
}

// A box of `size` at `offset` on the object.
LookPart look_box(Vec3 offset, Vec3 size, MeshKind kind = MeshKind::box) {
    return {kind, 0, Mat4::trs(offset, Quat{}, size), {0.5f, 0.5f, 0.5f, 1}, true};
}

TEST(MergedMesh, FacesInsideAnotherShapeAreLeftOutAndNoOthers) {
    const size_t box = build_primitive(MeshKind::box).positions.size();
    const size_t cylinder = build_primitive(MeshKind::cylinder, kDetailSegments[0]).positions.size();
    struct Case {
        const char* what;
        std::vector<LookPart> parts;
        size_t vertices;
    } cases[] = {
        {"apart", {look_box({0, 0, 0}, {1, 1, 1}), look_box({3, 0, 0}, {1, 1, 1})}, 2 * box},
        {"a box wholly inside another", {look_box({0, 0, 0}, {2, 2, 2}), look_box({0.2f, 0, 0}, {1, 1, 1})}, box},
        // Side by side: the two faces against each other go (two triangles of three vertices each).
        {"touching", {look_box({0, 0, 0}, {1, 1, 1}), look_box({1, 0, 0}, {1, 1, 1})}, 2 * box - 2 * 6},
        // A leg reaching into the body: its top face goes; its sides stick out and stay.
        {"overlapping", {look_box({0, 1, 0}, {1, 1, 1}), look_box({0, 0.2f, 0}, {0.3f, 1, 0.3f})}, 2 * box - 6},
        // A box sunk into a bigger one up to its top: the top faces out of both and stays, the
        // inner box's other faces go.
        {"flush tops", {look_box({0, 0, 0}, {1, 1, 1}), look_box({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f})}, box + 6},
        // Inside a cylinder counts only within its polygon's flat sides: a box reaching out to
        // the rim keeps all faces but the one well inside.
        {"inside the round", {look_box({0, 0, 0}, {1, 1, 1}, MeshKind::cylinder), look_box({0, 0, 0}, {0.2f, 0.5f, 0.2f})},
         cylinder},
        {"out to the rim", {look_box({0, 0, 0}, {1, 1, 1}, MeshKind::cylinder), look_box({0.445f, 0, 0}, {0.09f, 0.5f, 0.02f})},
         cylinder + box - 6},
    };
    for (const Case& c : cases) {
        const LookGeometry g = build_look(c.parts);
        EXPECT_EQ(g.positions.size(), c.vertices) << c.what;
        EXPECT_EQ(g.normals.size(), g.positions.size()) << c.what;
        EXPECT_EQ(g.colors.size(), g.positions.size()) << c.what;
        EXPECT_EQ(g.lit.size(), g.positions.size()) << c.what;
    }
}

TEST(MergedMesh, ShapesArePlacedWithTheirColoursAndTurnedNormals) {
    LookPart cyl{MeshKind::cylinder, 2, Mat4::trs({0, 2, 0}, Quat::euler(0, 0, 90), {1, 4, 1}), {0.1f, 0.2f, 0.3f, 1}, false};
    // The box comes first however the parts are listed: its faces are shaded flat.
    const LookGeometry g = build_look({cyl, look_box({5, 0, 0}, {2, 2, 2})});
    const MeshData box_data = build_primitive(MeshKind::box);
    const size_t box = box_data.positions.size();
    ASSERT_EQ(g.positions.size(), box + build_primitive(MeshKind::cylinder, kDetailSegments[2]).positions.size());
    EXPECT_EQ(g.faceted, box);
    for (size_t i = 0; i < box; ++i) {
        // The box fills 4..6 in x, -1..1 in y and z, its faces keep their normals and corners.
        EXPECT_NEAR(std::fabs(g.positions[i].x - 5), 1, 1e-5f);
        EXPECT_LE(std::fabs(g.positions[i].y), 1 + 1e-5f);
        EXPECT_EQ(g.positions[i], box_data.positions[i] * 2 + Vec3(5, 0, 0));
        EXPECT_EQ(g.normals[i], box_data.normals[i]);
        EXPECT_EQ(g.lit[i], 1.0f);
    }
    for (size_t i = box; i < g.positions.size(); ++i) {
        // Turned onto its side: its axis runs along x, so no normal has an x part but its caps'.
        const Vec3 p = g.positions[i], n = g.normals[i];
        EXPECT_NEAR(n.length(), 1, 1e-4f);
        EXPECT_LE(std::fabs(p.x), 2 + 1e-4f);
        if (std::fabs(std::fabs(n.x) - 1) > 1e-3f) {
            EXPECT_NEAR(n.x, 0, 1e-4f);
            // Side normals point away from the axis (y = 2, z = 0).
            EXPECT_GT(dot(n, Vec3{0, p.y - 2, p.z}), 0);
        }
        EXPECT_EQ(g.colors[i], (Color{0.1f, 0.2f, 0.3f, 1}));
        EXPECT_EQ(g.lit[i], 0.0f);
    }
}

TEST(ShadowHeadings, OnlyTurnsAboutTheVerticalWithOneScaleHaveABucket) {
    struct Case {
        const char* what;
        Mat4 model;
        int bucket;
    } cases[] = {
        {"unturned", Mat4::trs({1, 0, 2}, Quat{}, {1.6f, 1.6f, 1.6f}), kHeadingBuckets / 2},
        {"a quarter turn", Mat4::trs({0, 0, 0}, Quat::euler(0, 90, 0), {1, 1, 1}), kHeadingBuckets * 3 / 4},
        {"half a turn", Mat4::trs({0, 0, 0}, Quat::euler(0, 179, 0), {2, 2, 2}), kHeadingBuckets - 1},
        {"tilted", Mat4::trs({0, 0, 0}, Quat::euler(30, 0, 0), {1, 1, 1}), -1},
        {"stretched", Mat4::trs({0, 0, 0}, Quat{}, {1, 2, 1}), -1},
        {"mirrored", Mat4::trs({0, 0, 0}, Quat{}, {-1, 1, 1}), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(heading_bucket(c.model), c.bucket) << c.what;
}

// The faces left out for a heading bucket are turned away from the sun at every heading in it:
// for many headings, every face the sun sees (worked out from the placed triangles) is kept.
TEST(ShadowHeadings, EveryFaceTheSunSeesAtAHeadingIsKeptForItsBucket) {
    const LookGeometry g = build_look({look_box({0, 0.5f, 0}, {0.6f, 1, 0.4f}),
                                       {MeshKind::cylinder, 1, Mat4::trs({0.5f, 1, 0}, Quat::euler(0, 0, 70), {0.2f, 1.2f, 0.2f}),
                                        {0.5f, 0.5f, 0.5f, 1}, true},
                                       {MeshKind::sphere, 2, Mat4::trs({0, 1.3f, 0}, Quat{}, {0.5f, 0.5f, 0.5f}), {1, 1, 1, 1}, true}});
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    for (const Vec3& p : g.positions) {
        indices.push_back(static_cast<uint32_t>(indices.size()));
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    const Vec3 towards_sun = Vec3{0.4f, 0.8f, -0.45f}.normalized();
    std::vector<std::vector<uint32_t>> kept;
    for (int b = 0; b < kHeadingBuckets; ++b) kept.push_back(sun_facing(positions, indices, towards_sun, b));
    for (int step = 0; step < 720; ++step) {
        const float degrees = -180.0f + 0.5f * static_cast<float>(step) + 0.123f;
        const Mat4 model = Mat4::trs({3, 0, -2}, Quat::euler(0, degrees, 0), {1.6f, 1.6f, 1.6f});
        const int bucket = heading_bucket(model);
        ASSERT_GE(bucket, 0) << degrees;
        const std::vector<uint32_t>& subset = kept[static_cast<size_t>(bucket)];
        for (size_t t = 0; t < g.positions.size(); t += 3) {
            const Vec3 p0 = model.transform_point(g.positions[t]), p1 = model.transform_point(g.positions[t + 1]),
                       p2 = model.transform_point(g.positions[t + 2]);
            const Vec3 n = cross(p1 - p0, p2 - p0);
            if (dot(n, towards_sun) <= 1e-3f * n.length()) continue;
            bool found = false;
            for (size_t k = 0; k < subset.size() && !found; k += 3) found = subset[k] == t;
            ASSERT_TRUE(found) << "triangle " << t / 3 << " at heading " << degrees;
        }
    }
    // And a good share of the faces is left out in every bucket.
    for (const auto& subset : kept) EXPECT_LT(subset.size(), indices.size() * 7 / 10);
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
