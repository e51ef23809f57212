#include "engine/render/indexed_mesh.h"

#include <map>

namespace cs {

namespace {

// Index of the vertex `v` in `mesh`, stored when there is none with the same first `key` floats.
uint32_t find_or_add(IndexedMesh& mesh, std::map<std::vector<float>, uint32_t>& seen, const float* v, size_t key) {
    auto [it, fresh] = seen.emplace(std::vector<float>(v, v + key), static_cast<uint32_t>(mesh.vertex_count()));
    if (fresh) mesh.vertices.insert(mesh.vertices.end(), v, v + mesh.stride);
    return it->second;
}

}  // namespace

void IndexedMesh::add_smooth(const float* triangles, size_t count) {
    std::map<std::vector<float>, uint32_t> seen;
    for (size_t i = 0; i < count; ++i) indices.push_back(find_or_add(*this, seen, triangles + i * stride, stride));
}

void IndexedMesh::add_faceted(const float* triangles, size_t count) {
    const size_t first = indices.size();
    indices.resize(first + count);
    // The last vertices first (they bring the faces' shading), then the others wherever a vertex
    // already lies at their position.
    std::map<std::vector<float>, uint32_t> leads, by_position;
    for (size_t i = 2; i < count; i += 3) {
        const float* v = triangles + i * stride;
        const uint32_t at = find_or_add(*this, leads, v, stride);
        by_position.emplace(std::vector<float>(v, v + 3), at);
        indices[first + i] = at;
    }
    for (size_t i = 0; i < count; ++i)
        if (i % 3 != 2) indices[first + i] = find_or_add(*this, by_position, triangles + i * stride, 3);
}

}  // namespace cs
