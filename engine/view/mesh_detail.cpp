#include "engine/view/mesh_detail.h"

#include <algorithm>
#include <cmath>

namespace cs {

bool is_round(MeshKind kind) { return kind != MeshKind::box && kind != MeshKind::plane; }

int detail_level(float radius) {
    // A circle drawn with n segments falls short of the true one by r (1 - cos(pi / n)) midway
    // between its corners; the finest level is the shapes' own look and has no limit.
    for (int level = kDetailLevels - 1; level > 0; --level) {
        float n = static_cast<float>(kDetailSegments[static_cast<size_t>(level)]);
        if (radius * (1 - std::cos(kPi / n)) <= 0.5f) return level;
    }
    return 0;
}

MeshBounds mesh_bounds(const Mat4& model) {
    const float* m = model.m;
    float ax = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    float ay = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    float az = std::sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
    MeshBounds b;
    b.center = {m[12], m[13], m[14]};
    b.radius = 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
    b.half_axes = {0.5f * ax, 0.5f * ay, 0.5f * az};
    return b;
}

float round_radius(MeshKind kind, const MeshBounds& b) {
    const Vec3 h = b.half_axes;
    const float around = std::max(h.x, h.z);
    switch (kind) {
        case MeshKind::sphere: return std::max(around, h.y);
        case MeshKind::capsule: return std::max(around, h.y * 0.5f);
        case MeshKind::box:
        case MeshKind::plane: return 0;
        default: return around;
    }
}

Frustum Frustum::of(const Mat4& vp) {
    // Rows of the matrix (stored by columns); each plane is the last row plus or minus another.
    auto row = [&](int r) { return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
    const auto w = row(3);
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const auto a = row(i / 2);
        const float s = i % 2 == 0 ? 1.0f : -1.0f;
        Vec3 n{w[0] + s * a[0], w[1] + s * a[1], w[2] + s * a[2]};
        float d = w[3] + s * a[3];
        float len = n.length();
        if (len > 0) n = n / len, d /= len;
        f.planes[static_cast<size_t>(i)] = {n, d};
    }
    return f;
}

bool Frustum::sees(Vec3 center, float radius) const {
    for (const Plane& p : planes)
        if (p.distance(center) < -radius) return false;
    return true;
}

bool Frustum::sees_swept(Vec3 a, Vec3 b, float radius) const {
    for (const Plane& p : planes)
        if (std::max(p.distance(a), p.distance(b)) < -radius) return false;
    return true;
}

}  // namespace cs
