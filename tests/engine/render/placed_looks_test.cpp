#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/indexed_mesh.h"
#include "engine/render/placed_looks.h"
#include "engine/view/mesh.h"

namespace cs {
namespace {

// The unit box as the renderer keeps a merged look: position, normal and a colour a vertex, its
// faces shaded by face (each corner stored once, a face's normal on its last vertex).
IndexedMesh box_look() {
    const MeshData d = build_primitive(MeshKind::box);
    IndexedMesh mesh;
    mesh.stride = 10;
    std::vector<float> v;
    for (size_t i = 0; i < d.positions.size(); ++i) {
        const Vec3 p = d.positions[i], n = d.normals[i];
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, 0.25f, 0.5f, 0.75f, 1});
    }
    mesh.add_faceted(v.data(), d.positions.size());
    return mesh;
}

constexpr PlacedLayout kLook{10, 3};

Vec3 at(const std::vector<float>& v, size_t stride, size_t vertex, size_t offset = 0) {
    const float* p = v.data() + vertex * stride + offset;
    return {p[0], p[1], p[2]};
}

TEST(PlacedLooks, VerticesMoveByTheModelNormalsTurnWithItAndTheRestStays) {
    const IndexedMesh look = box_look();
    const Quat turn = Quat::euler(20, 75, -10);
    const Vec3 scale{2, 0.5f, 3}, offset{4, -1, 7};
    const Mat4 model = Mat4::trs(offset, turn, scale);
    const std::vector<float> first(3 * 10, 9.0f);  // vertices from before stay where they are
    std::vector<float> placed = first;
    const uint32_t base = place_vertices(look.vertices, kLook, model, placed);
    ASSERT_EQ(base, 3u);
    ASSERT_EQ(placed.size(), first.size() + look.vertices.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(placed[i], 9.0f);
    for (size_t i = 0; i < look.vertex_count(); ++i) {
        const Vec3 p = at(look.vertices, 10, i), n = at(look.vertices, 10, i, 3);
        const Vec3 want = turn.rotate(Vec3{p.x * scale.x, p.y * scale.y, p.z * scale.z}) + offset;
        const Vec3 got = at(placed, 10, base + i);
        EXPECT_NEAR(distance(got, want), 0.0f, 1e-5f) << "vertex " << i;
        // A normal turns by the inverse scale, then the turn, and comes out of unit length.
        Vec3 turned = turn.rotate(Vec3{n.x / scale.x, n.y / scale.y, n.z / scale.z});
        if (turned.length() > 0) turned = turned / turned.length();
        const Vec3 normal = at(placed, 10, base + i, 3);
        EXPECT_NEAR(distance(normal, turned), 0.0f, 1e-5f) << "vertex " << i;
        for (size_t k = 6; k < 10; ++k) EXPECT_EQ(placed[(base + i) * 10 + k], look.vertices[i * 10 + k]);
    }
}

// Which of the box's faces a placed copy keeps, by the normals of the faces it keeps.
struct FacingCase {
    const char* name;
    Quat turn;
    Facing facing;
    std::vector<Vec3> kept;  // the kept faces' outward normals in the world
};

TEST(PlacedLooks, OnlyFacesTurnedAwayFromTheCameraOrTheSunAreLeftOut) {
    auto eye = [](Vec3 p) {
        Facing f;
        f.eye = p;
        return f;
    };
    auto sun = [](Vec3 d) {
        Facing f;
        f.directional = true;
        f.direction = d / d.length();
        return f;
    };
    const std::vector<FacingCase> cases = {
        {"camera straight in front", Quat{}, eye({0, 0, 10}), {{0, 0, 1}}},
        {"camera off a corner", Quat{}, eye({10, 10, 10}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // In the plane of the top face: seen edge-on, it is kept for the graphics library to judge.
        {"camera level with the top", Quat{}, eye({0, 0.5f, 10}), {{0, 0, 1}, {0, 1, 0}}},
        {"camera in front of a turned box", Quat::euler(0, 90, 0), eye({0, 0, 10}), {{0, 0, 1}}},
        // Straight down: the top, and the sides, seen edge-on; not the bottom.
        {"sun straight down", Quat{}, sun({0, -1, 0}), {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}}},
        {"sun slanting", Quat{}, sun({-1, -2, -3}), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"sun slanting on a tilted box", Quat::euler(45, 0, 0), sun({-0.2f, 0, -1}),
         {{0, 0.7071f, 0.7071f}, {0, -0.7071f, 0.7071f}, {1, 0, 0}}},
    };
    const IndexedMesh look = box_look();
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> placed(4 * 10, 0.0f);  // another copy's vertices before this one
        const uint32_t base = place_vertices(look.vertices, kLook, Mat4::trs({}, c.turn, Vec3::one()), placed);
        std::vector<uint32_t> kept = {0, 1, 2};  // triangles from before stay
        place_triangles(placed, kLook, base, look.indices.data(), look.indices.size(), c.facing, kept);
        ASSERT_EQ(kept.size(), 3 + 6 * c.kept.size());
        EXPECT_EQ(kept[0] + kept[1] + kept[2], 3u);
        std::vector<bool> seen(c.kept.size(), false);
        for (size_t t = 3; t < kept.size(); t += 3) {
            for (size_t k = t; k < t + 3; ++k) ASSERT_GE(kept[k], base);
            // The face's shading normal, on its last vertex.
            const Vec3 n = at(placed, 10, kept[t + 2], 3);
            bool known = false;
            for (size_t f = 0; f < c.kept.size(); ++f)
                if (distance(n, c.kept[f]) < 1e-3f) known = seen[f] = true;
            EXPECT_TRUE(known) << "a face with normal " << n.x << " " << n.y << " " << n.z << " is kept";
        }
        for (size_t f = 0; f < c.kept.size(); ++f) EXPECT_TRUE(seen[f]) << "face " << f << " is left out";
    }
}

TEST(PlacedLooks, PositionsOnlyAsTheShadowMapTakesThem) {
    const MeshData d = build_primitive(MeshKind::cylinder, 8);
    IndexedMesh depth;
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    depth.add_smooth(&d.positions.data()->x, d.positions.size());
    std::vector<float> placed;
    const PlacedLayout positions{3, -1};
    place_vertices(depth.vertices, positions, Mat4::translation({0, 5, 0}), placed);
    const uint32_t base = place_vertices(depth.vertices, positions, Mat4::translation({3, 0, 0}), placed);
    ASSERT_EQ(base, depth.vertex_count());
    for (size_t i = 0; i < depth.vertex_count(); ++i) {
        EXPECT_EQ(at(placed, 3, i).y, depth.vertices[3 * i + 1] + 5);
        EXPECT_EQ(at(placed, 3, base + i).x, depth.vertices[3 * i] + 3);
    }
    Facing slanting;
    slanting.directional = true;
    slanting.direction = Vec3{0.3f, -1, 0.4f} / Vec3{0.3f, -1, 0.4f}.length();
    std::vector<uint32_t> kept;
    place_triangles(placed, positions, base, depth.indices.data(), depth.indices.size(), slanting, kept);
    // The sun from above and aside sees the whole top cap, none of the bottom and some of the side.
    auto count = [&](const std::vector<uint32_t>& idx, uint32_t offset, float y) {
        size_t n = 0;
        for (size_t t = 0; t < idx.size(); t += 3) {
            bool all = true;
            for (size_t k = t; k < t + 3; ++k) all = all && at(placed, 3, idx[k] + offset).y == y;
            n += all ? 1 : 0;
        }
        return n;
    };
    const size_t top = count(depth.indices, base, 0.5f), bottom = count(depth.indices, base, -0.5f);
    const size_t sides = depth.indices.size() / 3 - top - bottom;
    ASSERT_GT(top, 0u);
    EXPECT_EQ(count(kept, 0, 0.5f), top);
    EXPECT_EQ(count(kept, 0, -0.5f), 0u);
    const size_t kept_sides = kept.size() / 3 - top;
    EXPECT_GT(kept_sides, 0u);
    EXPECT_LT(kept_sides, sides);
}

}  // namespace
}  // namespace cs
