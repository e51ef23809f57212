#pragma once
// The frame's meshes as the window renderer draws them: only those the camera can see (and, for
// the shadow map, only those whose shadow can fall where the camera looks), each round shape at
// the detail level its size on the screen needs, grouped into one instanced draw per shape,
// level and shading variant. The instances of every batch of both passes lie in one array,
// uploaded once a frame. No graphics calls: tests read it.

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/view/mesh.h"

namespace cs {

// Floats per instance: the model matrix (16, by columns), the colour (4) and the lit flag (1).
constexpr size_t kInstanceFloats = 21;

struct MeshBatch {
    MeshKind kind = MeshKind::box;
    int level = 0;          // detail level (kDetailSegments) of round shapes; 0 for the others
    bool mirrored = false;  // the model turns the shape inside out (an odd number of negative scales)
    bool cone_lit = false;  // within reach of a cone light, so shaded with the cone lights
    size_t first = 0;       // the first instance in MeshFrame::instances
    size_t count = 0;
};

// What the batches are made for: the camera, the screen and the sun's shadow map.
struct MeshView {
    Mat4 view_projection;
    float screen_height = 720;  // pixels
    bool shadows = false;
    Mat4 shadow;               // the sun's view-projection (the shadow map's clip volume)
    Vec3 sun_direction{0, -1, 0};
    float shadow_texel = 0.15f;  // world size of one shadow-map texel
};

struct MeshFrame {
    std::vector<float> instances;
    std::vector<MeshBatch> shadow_casters;  // depth only; planes only receive
    std::vector<MeshBatch> opaque;
    std::vector<MeshBatch> blended;  // see-through, drawn last over the rest

    void clear();

    // Scratch of the sorting, kept so that frames after the first allocate nothing.
    std::vector<std::vector<size_t>> sorting;
    std::vector<float> order;
};

// Sorts the list's meshes into batches for `view`; `out` is cleared first.
void build_mesh_frame(const DrawList& list, const MeshView& view, MeshFrame& out);

// Whether a cone light can reach some point of a sphere.
bool cone_reaches(const ConeLightDraw& cone, Vec3 center, float radius);

}  // namespace cs
