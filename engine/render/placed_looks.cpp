/*
 * Transforms mesh copies into a shared vertex array and filters their triangles by facing. A
 * copy's vertices are placed first, because the facing test reads the placed world positions, and
 * the returned base ties its triangles to them. Nothing is kept between calls, so one placed copy
 * can serve several views.
 */
#include "engine/render/placed_looks.h"

#include <cmath>

namespace cs {

uint32_t place_vertices(const std::vector<float>& source, const PlacedLayout& layout, const Mat4& model, std::vector<float>& out) {
    const size_t stride = layout.stride;
    const uint32_t base = static_cast<uint32_t>(out.size() / stride);
    const float* m = model.m;
    // Normals turn by the cofactors of the 3x3 part (its inverse transpose, scaled by the
    // determinant, which only the normalisation after it sees).
    const Vec3 a0{m[0], m[1], m[2]}, a1{m[4], m[5], m[6]}, a2{m[8], m[9], m[10]};
    // A model that stretches x by 2 gives c0 = (1, 0, 0), c1 = (0, 2, 0) and c2 = (0, 0, 2): the
    // normal (0.6, 0.8, 0) becomes (0.6, 1.6, 0), leaning away from x as the stretched surface
    // does.
    const Vec3 c0 = cross(a1, a2), c1 = cross(a2, a0), c2 = cross(a0, a1);
    const size_t at = out.size();
    out.insert(out.end(), source.begin(), source.end());
    // Ends only when v lands exactly on the end, so source must hold whole vertices.
    for (float* v = out.data() + at; v != out.data() + out.size(); v += stride) {
        const float x = v[0], y = v[1], z = v[2];
        v[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
        v[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        v[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
        if (layout.normal_at >= 0) {
            float* n = v + layout.normal_at;
            Vec3 w = c0 * n[0] + c1 * n[1] + c2 * n[2];
            const float len = w.length();
            if (len > 0) w = w / len;
            n[0] = w.x;
            n[1] = w.y;
            n[2] = w.z;
        }
    }
    return base;
}

void place_triangles(const std::vector<float>& placed, const PlacedLayout& layout, uint32_t base, const uint32_t* indices,
                     size_t count, const Facing& facing, std::vector<uint32_t>& out) {
    auto at = [&](uint32_t i) {
        const float* p = placed.data() + static_cast<size_t>(base + i) * layout.stride;
        return Vec3{p[0], p[1], p[2]};
    };
    for (size_t t = 0; t + 2 < count; t += 3) {
        const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        const Vec3 p0 = at(i0);
        const Vec3 outward = cross(at(i1) - p0, at(i2) - p0);
        // Any corner would do for the eye's view: outward is perpendicular to the edges, so the
        // dot product is the same.
        const Vec3 view = facing.directional ? facing.direction : p0 - facing.eye;
        // Turned away: the outer side faces along the view. The margin keeps faces seen edge-on.
        if (dot(outward, view) > 1e-4f * outward.length() * view.length()) continue;
        out.insert(out.end(), {base + i0, base + i1, base + i2});
    }
}

}  // namespace cs
