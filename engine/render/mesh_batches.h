#pragma once
// The frame's meshes as the window renderer draws them: only those the camera can see (and, for
// the shadow map, only those whose shadow can fall where the camera looks), each round shape at
// the detail level its size on the screen needs, grouped into one instanced draw per shape,
// level and shading variant; an object made of several closed opaque shapes (a unit) is one
// instance of its merged mesh instead. The instances of every batch of both passes lie in one array,
// uploaded once a frame. No graphics calls: tests read it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/view/mesh.h"

namespace cs {

// Floats per instance: the model matrix (16, by columns), the colour (4) and the lit flag (1).
constexpr size_t kInstanceFloats = 21;

// One shape of a merged mesh: the shapes of one scene object (a unit's look), each at its own
// detail level, put together in the object's space so that the object is one instance of one
// draw instead of one instance of a draw per shape.
struct LookPart {
    MeshKind kind = MeshKind::box;
    int level = 0;
    Mat4 local;  // the shape's transform on the object
    Color color;
    bool lit = true;
};

// A merged mesh's triangles in the object's space, with the normals, colours and lit flags of
// its vertices (three a triangle, as build_primitive's). The boxes' triangles come first (the
// first `faceted` vertices: flat faces, each ending in its face's own corner), the round shapes'
// after them. Faces that lie inside another of the object's boxes, cylinders or spheres are left
// out: they can be seen from nowhere.
struct LookGeometry {
    size_t faceted = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<float> lit;
};
LookGeometry build_look(const std::vector<LookPart>& parts);

// Shadow casters that only turn about the vertical (units, towers) need only the faces that can
// face the sun at their heading: the others are turned away from it whatever the heading within
// a bucket of headings, so drawing them would change nothing in the map.
constexpr int kHeadingBuckets = 16;
// The heading bucket of an object placed by `model`; -1 when the model is not a turn about the
// vertical with one positive scale (a tumbling piece, a stretched or mirrored shape).
int heading_bucket(const Mat4& model);
// Whether a face with `normal` (object space) can face the sun for some heading in `bucket`;
// `towards_sun` points to the sun in world space.
bool may_face(Vec3 normal, Vec3 towards_sun, int bucket);
// The triangles (three indices each into `positions`, three floats a vertex, object space) that
// may face the sun for headings in `bucket`.
std::vector<uint32_t> sun_facing(const std::vector<float>& positions, const std::vector<uint32_t>& indices, Vec3 towards_sun,
                                 int bucket);

// How far (pixels) the outline of a merged object's round shapes may stray from the true curves,
// by the object's height on the screen (pixels): half a pixel, as for single shapes, for objects
// at least kFineLookHeight tall; for smaller ones the tolerance grows as they shrink, up to
// kFarLookTolerance. A unit a few dozen pixels tall then draws its helmet or hat with a few
// segments fewer: its silhouette moves by a pixel or two at most, where a shape is a handful of
// pixels across, and the crowd in the far field costs a good deal fewer triangles. The shadow
// map's casters follow the same rule in its texels.
constexpr float kFineLookHeight = 96;
constexpr float kFarLookTolerance = 2;
float look_tolerance(float height);

struct MeshBatch {
    int look = -1;  // the merged mesh (MeshFrame::looks) drawn; -1: the primitive kind at level
    MeshKind kind = MeshKind::box;
    int level = 0;          // detail level (kDetailSegments) of round shapes; 0 for the others
    bool mirrored = false;  // the model turns the shape inside out (an odd number of negative scales)
    bool cone_lit = false;  // within reach of a cone light, so shaded with the cone lights
    int heading = -1;       // a merged shadow caster's heading bucket; -1: any heading, all faces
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

    // Clears the frame's batches; the merged meshes stay.
    void clear();

    // The merged meshes seen so far, by their parts: they are built once, on the frame that first
    // needs them, and kept (the renderer uploads each once). Objects whose look would make more
    // than kMaxLooks of them are drawn shape by shape.
    static constexpr size_t kMaxLooks = 1024;
    std::vector<std::vector<LookPart>> looks;
    std::unordered_multimap<uint64_t, int> look_ids;  // by a fingerprint of the parts

    // Scratch of the sorting, kept so that frames after the first allocate nothing.
    std::vector<std::vector<size_t>> sorting;
    std::vector<std::vector<size_t>> look_sorting;
    std::vector<float> order;
    std::vector<LookPart> look_parts;
};

// Sorts the list's meshes into batches for `view`; `out` is cleared first.
void build_mesh_frame(const DrawList& list, const MeshView& view, MeshFrame& out);

// Whether a cone light can reach some point of a sphere.
bool cone_reaches(const ConeLightDraw& cone, Vec3 center, float radius);

}  // namespace cs
