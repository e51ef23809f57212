#include "engine/render/indexed_mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/view/mesh.h"

namespace cs {
namespace {

// Position and normal a vertex, three vertices a triangle.
std::vector<float> records(const MeshData& d) {
    std::vector<float> v;
    for (size_t i = 0; i < d.positions.size(); ++i) {
        const Vec3 p = d.positions[i], n = d.normals[i];
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    return v;
}

Vec3 at(const IndexedMesh& m, uint32_t index, size_t offset) {
    const float* v = m.vertices.data() + index * m.stride + offset;
    return {v[0], v[1], v[2]};
}

// Faceted: a box keeps its eight corners, every triangle keeps its corners' positions, and its
// last vertex brings the face's normal (what flat shading reads).
TEST(IndexedMesh, FacetedBoxStoresEachCornerOnceAndLightsEachFaceByItsOwnNormal) {
    const MeshData box = build_primitive(MeshKind::box);
    const std::vector<float> v = records(box);
    IndexedMesh m;
    m.stride = 6;
    m.add_faceted(v.data(), box.positions.size());
    EXPECT_EQ(m.vertex_count(), 8u);
    ASSERT_EQ(m.indices.size(), box.positions.size());
    for (size_t i = 0; i < m.indices.size(); ++i) {
        EXPECT_EQ(at(m, m.indices[i], 0), box.positions[i]) << "vertex " << i;
        if (i % 3 == 2) {
            EXPECT_EQ(at(m, m.indices[i], 3), box.normals[i]) << "vertex " << i;
        }
    }
}

// Smooth: vertices are shared only where all of them agree; a second batch of triangles appends
// to the same arrays without reaching back into the first.
TEST(IndexedMesh, SmoothSharesOnlyWholeVertices) {
    const MeshData cylinder = build_primitive(MeshKind::cylinder, 8);
    const std::vector<float> v = records(cylinder);
    IndexedMesh m;
    m.stride = 6;
    m.add_smooth(v.data(), cylinder.positions.size());
    const size_t first = m.vertex_count();
    EXPECT_LT(first, cylinder.positions.size());
    m.add_smooth(v.data(), cylinder.positions.size());
    EXPECT_EQ(m.vertex_count(), 2 * first);
    for (size_t i = 0; i < m.indices.size(); ++i) {
        const size_t k = i % cylinder.positions.size();
        EXPECT_EQ(at(m, m.indices[i], 0), cylinder.positions[k]) << "vertex " << i;
        EXPECT_EQ(at(m, m.indices[i], 3), cylinder.normals[k]) << "vertex " << i;
        EXPECT_EQ(m.indices[i] >= first, i >= cylinder.positions.size()) << "vertex " << i;
    }
}

}  // namespace
}  // namespace cs
