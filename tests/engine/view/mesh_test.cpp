#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/view/mesh.h"

namespace cs {
namespace {

// Every primitive fills the unit box exactly, has unit normals, and (the solids, which are convex
// and hold the origin) normals that point away from the centre.
TEST(PrimitiveMesh, FillsTheUnitBoxWithOutwardUnitNormals) {
    struct Case {
        MeshKind kind;
        bool solid;
    } cases[] = {{MeshKind::box, true},     {MeshKind::cylinder, true}, {MeshKind::cone, true},
                 {MeshKind::sphere, true},  {MeshKind::capsule, true},  {MeshKind::plane, false},
                 {MeshKind::ring, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(mesh_kind_name(c.kind));
        MeshData d = build_primitive(c.kind, 12);
        ASSERT_GT(d.triangle_count(), 0u);
        ASSERT_EQ(d.positions.size() % 3, 0u);
        ASSERT_EQ(d.positions.size(), d.normals.size());
        Vec3 lo{1, 1, 1}, hi{-1, -1, -1};
        for (size_t i = 0; i < d.positions.size(); ++i) {
            Vec3 p = d.positions[i], n = d.normals[i];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            ASSERT_NEAR(n.length(), 1, 1e-4) << "vertex " << i;
            if (c.solid) {
                // The face through this vertex faces outwards: its centre lies on the normal's side.
                size_t f = i / 3 * 3;
                Vec3 centre = (d.positions[f] + d.positions[f + 1] + d.positions[f + 2]) / 3;
                ASSERT_GT(dot(n, centre), 0) << "vertex " << i;
            } else {
                ASSERT_NEAR(n.y, 1, 1e-6);
                ASSERT_NEAR(p.y, 0, 1e-6);
            }
        }
        EXPECT_NEAR(lo.x, -0.5f, 1e-3);
        EXPECT_NEAR(hi.x, 0.5f, 1e-3);
        EXPECT_NEAR(lo.z, -0.5f, 1e-2);  // round shapes touch z = ±0.5 at their ring points
        EXPECT_NEAR(hi.z, 0.5f, 1e-2);
        if (c.solid) {
            EXPECT_NEAR(lo.y, -0.5f, 1e-4);
            EXPECT_NEAR(hi.y, 0.5f, 1e-4);
        }
    }
}

// Faces turned away from the camera are skipped when drawing, so every triangle of every shape,
// at every roundness the renderer uses, must be wound towards its outer side.
TEST(PrimitiveMesh, EveryTriangleIsWoundTowardsItsOuterSide) {
    for (int k = 0; k < kMeshKindCount; ++k)
        for (int segments : {3, 4, 6, 8, 12, 16}) {
            const MeshKind kind = static_cast<MeshKind>(k);
            SCOPED_TRACE(std::string(mesh_kind_name(kind)) + " with " + std::to_string(segments) + " segments");
            MeshData d = build_primitive(kind, segments);
            for (size_t i = 0; i < d.positions.size(); i += 3) {
                Vec3 a = d.positions[i], b = d.positions[i + 1], c = d.positions[i + 2];
                Vec3 outer = d.normals[i] + d.normals[i + 1] + d.normals[i + 2];
                ASSERT_GT(dot(cross(b - a, c - a), outer), 0) << "triangle " << i / 3;
            }
        }
}

// Flat shading takes a face's normal from its triangles' last vertex, and a box stores each
// corner once: both triangles of a face must end in one corner, and no two faces in the same.
TEST(PrimitiveMesh, EachBoxFaceEndsInACornerOfItsOwn) {
    MeshData d = build_primitive(MeshKind::box);
    ASSERT_EQ(d.triangle_count(), 12u);
    std::vector<Vec3> leads;
    for (size_t t = 0; t < 12; t += 2) {
        const Vec3 lead = d.positions[3 * t + 2];
        EXPECT_EQ(d.positions[3 * t + 5], lead) << "face " << t / 2;
        EXPECT_EQ(d.normals[3 * t], d.normals[3 * t + 3]) << "face " << t / 2;
        for (const Vec3& other : leads) EXPECT_NE(other, lead) << "face " << t / 2;
        leads.push_back(lead);
    }
}

TEST(PrimitiveMesh, RingLeavesItsHoleOpen) {
    MeshData d = build_primitive(MeshKind::ring, 16);
    for (Vec3 p : d.positions) EXPECT_GE(std::hypot(p.x, p.z), 0.5f * kRingHole - 1e-4f);
}

TEST(MeshShape, ValidatesShapeAndSize) {
    struct Case {
        const char* shape;
        Vec3 size;
        bool ok;
    } cases[] = {{"box", {1, 2, 3}, true},      {"capsule", {0, 1, 0}, true}, {"ring", {2, 0.02f, 2}, true},
                 {"pyramid", {1, 1, 1}, false}, {"Box", {1, 1, 1}, false},     {"cone", {1, -1, 1}, false}};
    for (const Case& c : cases) {
        MeshShape m;
        m.shape = c.shape;
        m.size = c.size;
        EXPECT_EQ(m.validate().empty(), c.ok) << c.shape << ": " << m.validate();
    }
}

}  // namespace
}  // namespace cs
