#pragma once
// Merged object looks placed on the CPU: each copy's vertices moved into the world by its model
// matrix and its triangles gathered into one vertex and index array a pass, so that the whole
// crowd of units is one draw instead of one instance of a draw per unit. A software rasteriser
// runs its vertex pipeline once per instance, which costs more than the few dozen triangles a
// small unit has; one long array also lets the CPU leave out the triangles turned away from the
// camera (or from the sun, for the shadow map) before the rasteriser sees them.
// No graphics calls: tests read it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace cs {

// Which triangles a placed copy keeps: those not turned away from `eye` (a camera), or, when
// `directional`, from the light travelling along `direction` (the sun). A triangle's outer side
// is the one its corners run anticlockwise round (cross(p1 - p0, p2 - p0) points out of it);
// triangles seen edge-on, within rounding, are kept, so the graphics library's own culling
// still has the last word.
struct Facing {
    bool directional = false;
    Vec3 eye;
    Vec3 direction{0, -1, 0};
};

// Vertices of `stride` floats (the position first, then, when `normal_at` is not negative, the
// normal at that float), three indices a triangle.
struct PlacedLayout {
    size_t stride = 3;
    int normal_at = -1;
};

// Appends `source` (whole vertices of `layout`) moved by `model` to `out`: positions by the
// matrix, normals by its inverse transpose (then made unit length), the other floats as they
// are. Returns the index in `out` of the first vertex appended.
uint32_t place_vertices(const std::vector<float>& source, const PlacedLayout& layout, const Mat4& model, std::vector<float>& out);

// Appends to `out` the triangles of `indices` (into vertices placed at `base` of `placed`) that
// `facing` keeps, each index moved by `base`.
void place_triangles(const std::vector<float>& placed, const PlacedLayout& layout, uint32_t base, const uint32_t* indices,
                     size_t count, const Facing& facing, std::vector<uint32_t>& out);

}  // namespace cs
