#pragma once
// How much of a primitive mesh is worth drawing: its bounds, whether a view can see it, and how
// round its round shapes need to be at the size they show. The renderer keeps each round shape
// at a few roundness levels and draws the coarsest one whose outline stays within half a pixel
// of the finest (or, for shadows, within half a shadow-map texel); a merged object small on the
// screen is allowed a little more by the renderer.

#include <array>

#include "engine/core/math.h"
#include "engine/view/mesh.h"

namespace cs {

// Segments around a round shape at each detail level, finest first.
constexpr std::array<int, 4> kDetailSegments = {12, 8, 6, 4};
constexpr int kDetailLevels = static_cast<int>(kDetailSegments.size());

// Shapes whose outline is polygonal in their segment count (all but boxes and planes).
bool is_round(MeshKind kind);

// The coarsest level whose outline, for a round shape of `radius` (pixels, or texels for
// shadows), lies within half a unit of the true circle's; the finest level for large ones.
int detail_level(float radius);

// The sphere around a primitive drawn with `model` (the unit box's corners lie on it), and the
// half lengths of its box's three axes.
struct MeshBounds {
    Vec3 center;
    float radius = 0;
    Vec3 half_axes;
};
MeshBounds mesh_bounds(const Mat4& model);

// The radius of the curves a round shape's segments approximate: the circle around y (both
// round axes of a sphere, and the end caps of a capsule, which take a quarter of its height).
float round_radius(MeshKind kind, const MeshBounds& bounds);

// The six planes of a view-projection's clip volume, facing inwards.
struct Frustum {
    struct Plane {
        Vec3 normal;
        float offset = 0;
        float distance(Vec3 p) const { return dot(normal, p) + offset; }
    };
    std::array<Plane, 6> planes;

    static Frustum of(const Mat4& view_projection);
    // False only when the sphere lies wholly outside.
    bool sees(Vec3 center, float radius) const;
    // False only when every sphere of `radius` centred on the segment from a to b lies wholly
    // outside (a caster and the way its shadow falls).
    bool sees_swept(Vec3 a, Vec3 b, float radius) const;
};

}  // namespace cs
