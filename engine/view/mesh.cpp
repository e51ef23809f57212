#include "engine/view/mesh.h"

#include <cmath>

#include <fmt/format.h>

namespace cs {

namespace {

constexpr const char* kNames[kMeshKindCount] = {"box", "cylinder", "cone", "sphere", "capsule", "plane", "ring"};

struct Builder {
    MeshData d;
    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc) {
        d.positions.insert(d.positions.end(), {a, b, c});
        d.normals.insert(d.normals.end(), {na, nb, nc});
    }
    void flat_tri(Vec3 a, Vec3 b, Vec3 c, Vec3 n) { tri(a, b, c, n, n, n); }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 e, Vec3 n) {
        flat_tri(a, b, c, n);
        flat_tri(a, c, e, n);
    }
};

Vec3 ring_dir(int i, int n) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    return {std::cos(a), 0, std::sin(a)};
}

void box(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int s = -1; s <= 1; s += 2) {
            Vec3 n{axis == 0 ? float(s) : 0, axis == 1 ? float(s) : 0, axis == 2 ? float(s) : 0};
            // Two axes spanning the face.
            Vec3 u{axis == 1 ? 1.0f : axis == 2 ? 1.0f : 0, axis == 0 ? 1.0f : 0, 0};
            if (axis == 1) u = {0, 0, 1};
            Vec3 v = cross(n, u);
            Vec3 c = n * h;
            const Vec3 q[4] = {c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h};
            // The face's own corner: on its side of its axis, on the other side of the other two
            // axes. No two faces share one, and both of the face's triangles end in it.
            Vec3 lead = Vec3{1, 1, 1} * (-float(s) * h);
            (axis == 0 ? lead.x : axis == 1 ? lead.y : lead.z) = float(s) * h;
            size_t k = 0;
            while (k < 3 && (q[k] - lead).length() > 1e-6f) ++k;
            b.flat_tri(q[(k + 1) % 4], q[(k + 2) % 4], q[k], n);
            b.flat_tri(q[(k + 2) % 4], q[(k + 3) % 4], q[k], n);
        }
}

// A solid of revolution about y from a profile of (radius, height, normal) points, bottom to top,
// with flat caps where the radius at an end is not zero.
struct ProfilePoint {
    float r, y;
    Vec2 n;  // (outward, up) normal in the profile plane
};

void revolve(Builder& b, const std::vector<ProfilePoint>& p, int seg) {
    for (size_t k = 0; k + 1 < p.size(); ++k)
        for (int i = 0; i < seg; ++i) {
            Vec3 d0 = ring_dir(i, seg), d1 = ring_dir(i + 1, seg);
            auto pos = [](const ProfilePoint& q, Vec3 d) { return Vec3{d.x * q.r, q.y, d.z * q.r}; };
            auto nor = [](const ProfilePoint& q, Vec3 d) { return (Vec3{d.x * q.n.x, q.n.y, d.z * q.n.x}).normalized(); };
            const ProfilePoint &lo = p[k], &hi = p[k + 1];
            if (lo.r > 0)
                b.tri(pos(lo, d0), pos(hi, d0), pos(lo, d1), nor(lo, d0), nor(hi, d0), nor(lo, d1));
            if (hi.r > 0)
                b.tri(pos(lo, d1), pos(hi, d0), pos(hi, d1), nor(lo, d1), nor(hi, d0), nor(hi, d1));
        }
    // A flat cap is a fan from one of its corners: two triangles fewer than a fan from its
    // centre, and the same polygon.
    auto cap = [&](const ProfilePoint& q, float ny) {
        if (q.r <= 0) return;
        auto corner = [&](int i) {
            const Vec3 d = ring_dir(i, seg);
            return Vec3{d.x * q.r, q.y, d.z * q.r};
        };
        const Vec3 c = corner(0);
        for (int i = 1; i + 1 < seg; ++i) {
            const Vec3 e0 = corner(i), e1 = corner(i + 1);
            // Wound so that the cap's outer side is its front, as on every face.
            if (ny < 0) b.flat_tri(c, e0, e1, {0, ny, 0});
            else b.flat_tri(c, e1, e0, {0, ny, 0});
        }
    };
    cap(p.front(), -1);
    cap(p.back(), 1);
}

void sphere_like(Builder& b, int seg, float half_cylinder) {
    // A capsule of total height 1 and radius 0.5 with a straight part of 2*half_cylinder; a
    // sphere has none. The straight part keeps the radius; the caps are scaled to fit.
    float cap_h = 0.5f - half_cylinder;
    int rings = seg / 2;
    std::vector<ProfilePoint> p;
    for (int k = 0; k <= rings; ++k) {
        float a = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(rings);
        float r = 0.5f * std::cos(a), s = std::sin(a);
        float y = s * cap_h + (s < 0 ? -half_cylinder : s > 0 ? half_cylinder : 0);
        Vec2 n{std::cos(a) / 0.5f, s / (cap_h > 0 ? cap_h : 1)};
        if (k == 0 || k == rings) r = 0;
        p.push_back({r, y, n});
        if (half_cylinder > 0 && k * 2 == rings) {
            p.back().y = -half_cylinder;
            p.push_back({r, half_cylinder, {1, 0}});
        }
    }
    revolve(b, p, seg);
}

void ring(Builder& b, int seg, float hole) {
    float ro = 0.5f, ri = 0.5f * hole;
    for (int i = 0; i < seg; ++i) {
        Vec3 d0 = ring_dir(i, seg), d1 = ring_dir(i + 1, seg);
        b.quad(d0 * ri, d1 * ri, d1 * ro, d0 * ro, Vec3::up());
    }
}

}  // namespace

bool mesh_kind_from_name(const std::string& name, MeshKind& out) {
    for (int i = 0; i < kMeshKindCount; ++i)
        if (name == kNames[i]) {
            out = static_cast<MeshKind>(i);
            return true;
        }
    return false;
}

const char* mesh_kind_name(MeshKind kind) { return kNames[static_cast<int>(kind)]; }

MeshKind MeshShape::kind() const {
    MeshKind k = MeshKind::box;
    mesh_kind_from_name(shape, k);
    return k;
}

std::string MeshShape::validate() const {
    MeshKind k;
    if (!mesh_kind_from_name(shape, k))
        return fmt::format("mesh shape \"{}\" is none of box, cylinder, cone, sphere, capsule, plane, ring", shape);
    if (!(size.x >= 0 && size.y >= 0 && size.z >= 0))
        return fmt::format("mesh size ({}, {}, {}) has a negative side", size.x, size.y, size.z);
    return {};
}

MeshData build_primitive(MeshKind kind, int segments) {
    Builder b;
    int seg = segments < 3 ? 3 : segments;
    switch (kind) {
        case MeshKind::box: box(b); break;
        case MeshKind::cylinder: revolve(b, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, seg); break;
        case MeshKind::cone: {
            // Slant normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised.
            revolve(b, {{0.5f, -0.5f, {1, 0.5f}}, {0, 0.5f, {1, 0.5f}}}, seg);
            break;
        }
        case MeshKind::sphere: sphere_like(b, seg, 0); break;
        case MeshKind::capsule: sphere_like(b, seg, 0.25f); break;
        case MeshKind::plane: b.quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, Vec3::up()); break;
        case MeshKind::ring: ring(b, seg, kRingHole); break;
    }
    return b.d;
}

}  // namespace cs
