#pragma once
// Triangle lists turned into vertex and index arrays for the GPU, each distinct vertex stored
// once. Vertices are records of `stride` floats, the position first.
//
// Smooth triangles share a vertex only where every float of the record is the same. Faceted
// triangles are shaded flat: the shading takes everything but the position from a triangle's last
// vertex (the face's normal, colour and so on), so their other two vertices are matched by
// position alone, with any vertex already stored there. A box whose faces each end in a corner of
// their own thus stores its eight corners once and still lights each face by its own normal.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cs {

struct IndexedMesh {
    size_t stride = 3;  // floats a vertex
    std::vector<float> vertices;
    std::vector<uint32_t> indices;

    size_t vertex_count() const { return vertices.size() / stride; }

    // Appends triangles (`count` vertices, three a triangle, `stride` floats each).
    void add_smooth(const float* triangles, size_t count);
    void add_faceted(const float* triangles, size_t count);
};

}  // namespace cs
