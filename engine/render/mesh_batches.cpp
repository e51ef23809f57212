#include "engine/render/mesh_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/view/mesh_detail.h"

namespace cs {

void MeshFrame::clear() {
    instances.clear();
    shadow_casters.clear();
    opaque.clear();
    blended.clear();
}

bool cone_reaches(const ConeLightDraw& cone, Vec3 center, float radius) {
    Vec3 v = center - cone.position;
    float dist = v.length();
    if (dist > cone.range + radius) return false;
    if (dist <= radius) return true;
    // Distance from the centre to the cone's side: the sphere reaches into the cone when it is at
    // most the radius and the centre is not behind the apex.
    float along = dot(v, cone.direction);
    float across = (v - cone.direction * along).length();
    float c = std::clamp(cone.cos_half_angle, -1.0f, 1.0f), s = std::sqrt(1 - c * c);
    return along > -radius && across * c - along * s <= radius;
}

namespace {

// Batches in a fixed order: the shapes in kind order (as the renderer always drew them), then
// detail level, then facing; the cone-lit ones after the plain ones.
constexpr size_t kKeys = 2 * kMeshKindCount * kDetailLevels * 2;

// Meshes with a bounding sphere wider than this (metres) count as large: ground and fields.
constexpr float kLargeRadius = 20;

size_t key_of(bool cone_lit, MeshKind kind, int level, bool mirrored) {
    size_t k = cone_lit ? 1 : 0;
    k = k * kMeshKindCount + static_cast<size_t>(kind);
    k = k * kDetailLevels + static_cast<size_t>(level);
    return k * 2 + (mirrored ? 1 : 0);
}

// Appends each non-empty bucket of draws (indices into the list's meshes) as a batch, its
// instances to `instances`.
void emit(const std::vector<size_t>* buckets, const std::vector<MeshDraw>& meshes, std::vector<float>& instances,
          std::vector<MeshBatch>& out) {
    for (size_t key = 0; key < kKeys; ++key) {
        const std::vector<size_t>& d = buckets[key];
        if (d.empty()) continue;
        MeshBatch b;
        b.mirrored = key % 2 == 1;
        b.level = static_cast<int>(key / 2 % kDetailLevels);
        b.kind = static_cast<MeshKind>(key / 2 / kDetailLevels % kMeshKindCount);
        b.cone_lit = key / 2 / kDetailLevels / kMeshKindCount == 1;
        b.first = instances.size() / kInstanceFloats;
        b.count = d.size();
        for (size_t i : d) {
            const MeshDraw& m = meshes[i];
            instances.insert(instances.end(), std::begin(m.model.m), std::end(m.model.m));
            instances.insert(instances.end(), {m.color.r, m.color.g, m.color.b, m.color.a, m.lit ? 1.0f : 0.0f});
        }
        out.push_back(b);
    }
}

// Whether the model matrix turns the shape inside out.
bool mirrors(const Mat4& model) {
    const float* m = model.m;
    float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
                m[8] * (m[1] * m[6] - m[2] * m[5]);
    return det < 0;
}

// Whether an object's shapes can be drawn as one merged mesh: all closed, opaque and not mirrored
// (they then share one way of culling faces and one pass), and more than one of them.
bool mergeable(const std::vector<MeshDraw>& meshes, size_t first, size_t end) {
    if (end - first < 2) return false;
    for (size_t i = first; i < end; ++i) {
        const MeshDraw& d = meshes[i];
        if (d.kind == MeshKind::plane || d.kind == MeshKind::ring || d.color.a < 0.999f || mirrors(d.model)) return false;
    }
    return true;
}

// The parts' fingerprint: every value that makes a merged mesh, bit for bit.
uint64_t fingerprint(const std::vector<LookPart>& parts) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    auto mix = [&](uint32_t v) { h = (h ^ v) * 0xff51afd7ed558ccdull; };
    auto mix_float = [&](float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        mix(bits);
    };
    for (const LookPart& p : parts) {
        mix(static_cast<uint32_t>(p.kind) << 16 | static_cast<uint32_t>(p.level) << 1 | (p.lit ? 1u : 0u));
        for (float f : p.local.m) mix_float(f);
        for (float f : {p.color.r, p.color.g, p.color.b, p.color.a}) mix_float(f);
    }
    return h ^ (h >> 29);
}

bool same_parts(const std::vector<LookPart>& a, const std::vector<LookPart>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const LookPart &p = a[i], &q = b[i];
        if (p.kind != q.kind || p.level != q.level || p.lit != q.lit || !(p.color == q.color) ||
            !std::equal(std::begin(p.local.m), std::end(p.local.m), std::begin(q.local.m)))
            return false;
    }
    return true;
}

// The id of the merged mesh of `parts`, made when it is new; -1 when there is no room for it.
int look_id(MeshFrame& out, const std::vector<LookPart>& parts) {
    const uint64_t key = fingerprint(parts);
    for (auto [it, end] = out.look_ids.equal_range(key); it != end; ++it)
        if (same_parts(out.looks[static_cast<size_t>(it->second)], parts)) return it->second;
    if (out.looks.size() >= MeshFrame::kMaxLooks) return -1;
    const int id = static_cast<int>(out.looks.size());
    out.looks.push_back(parts);
    out.look_ids.emplace(key, id);
    return id;
}

}  // namespace

namespace {

// A shape of a merged mesh as a solid other shapes' faces can lie inside: its transform's inverse
// and how far its drawn polygons reach at its detail level. Only boxes, cylinders and spheres
// hide faces (cones and capsules are never counted as hiding anything).
struct Solid {
    MeshKind kind = MeshKind::box;
    Vec3 inverse[3];  // rows of the inverse of the 3x3 part
    Vec3 origin;
    float inner = 0.5f;  // radius of the circle (or sphere) the drawn polygons enclose
    bool usable = false;

    // Whether `p` (object space) lies inside, the surface `slack` (in the unit shape's units)
    // further out.
    bool holds(Vec3 p, float slack) const {
        const Vec3 d = p - origin;
        const Vec3 q{dot(inverse[0], d), dot(inverse[1], d), dot(inverse[2], d)};
        const float h = 0.5f + slack, r = inner + slack;
        switch (kind) {
            case MeshKind::box: return std::fabs(q.x) <= h && std::fabs(q.y) <= h && std::fabs(q.z) <= h;
            case MeshKind::cylinder: return std::fabs(q.y) <= h && q.x * q.x + q.z * q.z <= r * r;
            case MeshKind::sphere: return q.x * q.x + q.y * q.y + q.z * q.z <= r * r;
            default: return false;
        }
    }
};

Solid solid_of(const LookPart& p) {
    Solid s;
    s.kind = p.kind;
    const float* m = p.local.m;
    const Vec3 a0{m[0], m[1], m[2]}, a1{m[4], m[5], m[6]}, a2{m[8], m[9], m[10]};
    const Vec3 c0 = cross(a1, a2), c1 = cross(a2, a0), c2 = cross(a0, a1);
    const float det = dot(a0, c0);
    s.usable = (p.kind == MeshKind::box || p.kind == MeshKind::cylinder || p.kind == MeshKind::sphere) && det > 1e-9f;
    if (!s.usable) return s;
    s.inverse[0] = c0 / det;
    s.inverse[1] = c1 / det;
    s.inverse[2] = c2 / det;
    s.origin = {m[12], m[13], m[14]};
    const float n = static_cast<float>(kDetailSegments[static_cast<size_t>(std::clamp(p.level, 0, kDetailLevels - 1))]);
    const float c = std::cos(kPi / n);
    // A polygonal sphere's faces span half a segment both round and up: their planes lie at
    // least cos^2 of it from the centre (less a margin for the flat quads' corners).
    s.inner = p.kind == MeshKind::sphere ? 0.5f * c * c * 0.98f : 0.5f * c;
    return s;
}

}  // namespace

int heading_bucket(const Mat4& model) {
    const float* m = model.m;
    const Vec3 x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
    const float s = y.y;
    if (!(s > 0)) return -1;
    // A turn about the vertical with one positive scale: the vertical axis upright, the other two
    // flat, all three as long, and not mirrored.
    const float tolerance = 1e-4f * s;
    if (std::fabs(y.x) > tolerance || std::fabs(y.z) > tolerance || std::fabs(x.y) > tolerance || std::fabs(z.y) > tolerance ||
        std::fabs(x.length() - s) > tolerance * 10 || std::fabs(z.length() - s) > tolerance * 10 || dot(cross(x, y), z) <= 0)
        return -1;
    const float heading = std::atan2(-x.z, x.x);  // the x axis is (cos h, 0, -sin h)
    const float turns = (heading + kPi) / (2 * kPi);
    return std::clamp(static_cast<int>(turns * kHeadingBuckets), 0, kHeadingBuckets - 1);
}

bool may_face(Vec3 normal, Vec3 towards_sun, int bucket) {
    // At heading h the object's space turns the sun round by -h: the normal faces it by
    // A cos h + B sin h + C, whose largest value over the bucket's headings lies at an end or where
    // the turn lines up with (A, B).
    const float a = normal.x * towards_sun.x + normal.z * towards_sun.z;
    const float b = normal.z * towards_sun.x - normal.x * towards_sun.z;
    const float c = normal.y * towards_sun.y;
    const float width = 2 * kPi / kHeadingBuckets;
    const float lo = -kPi + width * static_cast<float>(bucket), hi = lo + width;
    auto at = [&](float h) { return a * std::cos(h) + b * std::sin(h) + c; };
    float best = std::max(at(lo), at(hi));
    float peak = std::atan2(b, a);
    while (peak < lo) peak += 2 * kPi;
    if (peak <= hi) best = std::max(best, at(peak));
    // A margin for rounding: a face only just turned away is kept.
    return best > -1e-4f * normal.length() * towards_sun.length();
}

std::vector<uint32_t> sun_facing(const std::vector<float>& positions, const std::vector<uint32_t>& indices, Vec3 towards_sun,
                                 int bucket) {
    std::vector<uint32_t> out;
    auto at = [&](uint32_t i) { return Vec3{positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 p0 = at(indices[t]), p1 = at(indices[t + 1]), p2 = at(indices[t + 2]);
        const Vec3 n = cross(p1 - p0, p2 - p0);
        if (n.length() == 0 || may_face(n, towards_sun, bucket)) out.insert(out.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    return out;
}

LookGeometry build_look(const std::vector<LookPart>& parts) {
    std::vector<Solid> solids;
    for (const LookPart& p : parts) solids.push_back(solid_of(p));
    LookGeometry g;
    // The boxes first (flat-faced: shaded by face), then the round shapes (shaded smoothly).
    std::vector<size_t> order;
    for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k].kind == MeshKind::box) order.push_back(k);
    const size_t boxes = order.size();
    for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k].kind != MeshKind::box) order.push_back(k);
    for (size_t j = 0; j < order.size(); ++j) {
        if (j == boxes) g.faceted = g.positions.size();
        const size_t k = order[j];
        const LookPart& p = parts[k];
        const MeshData d = build_primitive(p.kind, kDetailSegments[static_cast<size_t>(std::clamp(p.level, 0, kDetailLevels - 1))]);
        const float* m = p.local.m;
        // Normals turn by the cofactors of the shape's 3x3 part (its inverse transpose, scaled).
        const Vec3 c0 = cross(Vec3{m[4], m[5], m[6]}, Vec3{m[8], m[9], m[10]});
        const Vec3 c1 = cross(Vec3{m[8], m[9], m[10]}, Vec3{m[0], m[1], m[2]});
        const Vec3 c2 = cross(Vec3{m[0], m[1], m[2]}, Vec3{m[4], m[5], m[6]});
        auto place = [&](Vec3 q) {
            return Vec3{m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12], m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13],
                        m[2] * q.x + m[6] * q.y + m[10] * q.z + m[14]};
        };
        for (size_t t = 0; t + 2 < d.positions.size(); t += 3) {
            const Vec3 v[3] = {place(d.positions[t]), place(d.positions[t + 1]), place(d.positions[t + 2])};
            // A face inside another shape of the object, with that shape on its outer side too,
            // can be seen from nowhere (the shapes are closed and opaque): it is left out. Faces
            // on another shape's surface facing out of it (two tops in one plane) stay.
            const Vec3 face = cross(v[1] - v[0], v[2] - v[0]);
            const float area = face.length();
            bool hidden = false;
            if (area > 0) {
                const Vec3 out = (v[0] + v[1] + v[2]) / 3 + face / area * 1e-3f;
                for (size_t o = 0; o < solids.size() && !hidden; ++o)
                    hidden = o != k && solids[o].usable && solids[o].holds(v[0], 1e-4f) && solids[o].holds(v[1], 1e-4f) &&
                             solids[o].holds(v[2], 1e-4f) && solids[o].holds(out, -1e-5f);
            }
            if (hidden) continue;
            for (size_t i = 0; i < 3; ++i) {
                const Vec3 n = d.normals[t + i];
                g.positions.push_back(v[i]);
                const Vec3 w = c0 * n.x + c1 * n.y + c2 * n.z;
                const float len = w.length();
                g.normals.push_back(len > 0 ? w / len : Vec3::up());
                g.colors.push_back(p.color);
                g.lit.push_back(p.lit ? 1.0f : 0.0f);
            }
        }
    }
    if (boxes == order.size()) g.faceted = g.positions.size();
    return g;
}

float look_tolerance(float height) {
    if (!(height > 0)) return kFarLookTolerance;
    return std::clamp(0.5f * kFineLookHeight / height, 0.5f, kFarLookTolerance);
}

void build_mesh_frame(const DrawList& list, const MeshView& view, MeshFrame& out) {
    out.clear();
    const Frustum camera = Frustum::of(view.view_projection);
    const Frustum sun = Frustum::of(view.shadow);
    const float* vp = view.view_projection.m;
    // Pixels per world unit at view depth 1 (clip w is the view depth).
    const float pixels = vp[5] * 0.5f * view.screen_height;

    // No shadow falls below the lowest mesh (or the ground level): a caster's shadow is followed
    // down to there.
    float lowest = 0;
    for (const MeshDraw& d : list.meshes) {
        // The bottom of the shape's box: half of what its three axes reach downwards or upwards.
        const float* m = d.model.m;
        lowest = std::min(lowest, m[13] - 0.5f * (std::fabs(m[1]) + std::fabs(m[5]) + std::fabs(m[9])));
    }

    // Opaque meshes are drawn nearest first, so that what they hide fails the depth test before it
    // is shaded, and the large ones (ground, fields) after all others, smallest first.
    out.order.resize(list.meshes.size());
    out.sorting.resize(4 * kKeys);
    for (auto& d : out.sorting) d.clear();
    std::vector<size_t>* opaque = out.sorting.data();
    std::vector<size_t>* large = opaque + kKeys;
    std::vector<size_t>* blended = large + kKeys;
    std::vector<size_t>* casters = blended + kKeys;
    constexpr size_t kCasterSlots = kHeadingBuckets + 1;  // any heading, then each bucket
    out.look_sorting.resize((2 + kCasterSlots) * MeshFrame::kMaxLooks);
    std::vector<size_t>* look_opaque = out.look_sorting.data();  // two per look: plain, cone-lit
    std::vector<size_t>* look_casters = look_opaque + 2 * MeshFrame::kMaxLooks;
    // Only the looks known so far can hold last frame's entries (looks made later never held any).
    for (size_t k = 0; k < 2 * out.looks.size(); ++k) look_opaque[k].clear();
    for (size_t k = 0; k < kCasterSlots * out.looks.size(); ++k) look_casters[k].clear();
    // A shape, or a merged object, seen by the camera or casting a shadow it can see.
    auto place = [&](Vec3 center, float radius, auto&& level_of, auto&& shadow_level_of) {
        struct Placed {
            bool seen = false, cone_lit = false, big = false, casts = false;
            float depth = 0;
        } p;
        if (camera.sees(center, radius)) {
            p.seen = true;
            p.depth = vp[3] * center.x + vp[7] * center.y + vp[11] * center.z + vp[15];
            level_of(p.depth);
            for (const ConeLightDraw& c : list.cone_lights) p.cone_lit = p.cone_lit || cone_reaches(c, center, radius);
            p.big = radius > kLargeRadius;
        }
        if (view.shadows && sun.sees(center, radius)) {
            float down = -view.sun_direction.y;
            float reach = down > 0.05f ? (center.y + radius - lowest) / down : 1e4f;
            Vec3 end = center + view.sun_direction * reach;
            if (camera.sees_swept(center, end, radius)) {
                p.casts = true;
                shadow_level_of();
            }
        }
        return p;
    };
    auto single = [&](size_t i) {
        const MeshDraw& d = list.meshes[i];
        const MeshBounds b = mesh_bounds(d.model);
        const bool round = is_round(d.kind), mirrored = mirrors(d.model);
        int level = 0, shadow_level = 0;
        auto p = place(
            b.center, b.radius,
            [&](float depth) { level = round && depth > b.radius ? detail_level(round_radius(d.kind, b) * pixels / depth) : 0; },
            [&] { shadow_level = round ? detail_level(round_radius(d.kind, b) / view.shadow_texel) : 0; });
        if (p.seen) {
            out.order[i] = p.big ? b.radius : p.depth;
            (d.color.a < 0.999f ? blended : p.big ? large : opaque)[key_of(p.cone_lit, d.kind, level, mirrored)].push_back(i);
        }
        if (p.casts && d.kind != MeshKind::plane) casters[key_of(false, d.kind, shadow_level, mirrored)].push_back(i);
    };
    // An object's shapes merged: the levels are those each shape would have at the object's depth.
    auto merged = [&](size_t first, size_t end) {
        Vec3 center;
        for (size_t i = first; i < end; ++i) center = center + mesh_bounds(list.meshes[i].model).center;
        center = center / static_cast<float>(end - first);
        float radius = 0;
        for (size_t i = first; i < end; ++i) {
            const MeshBounds b = mesh_bounds(list.meshes[i].model);
            radius = std::max(radius, distance(center, b.center) + b.radius);
        }
        auto parts_at = [&](auto&& level_of) {
            out.look_parts.clear();
            for (size_t i = first; i < end; ++i) {
                const MeshDraw& d = list.meshes[i];
                const int level = is_round(d.kind) ? level_of(d) : 0;
                out.look_parts.push_back({d.kind, level, d.local, d.color, d.lit});
            }
            return look_id(out, out.look_parts);
        };
        int look = -1, shadow_look = -1;
        auto p = place(
            center, radius,
            [&](float depth) {
                // The half-pixel rule scaled to the object's own outline tolerance.
                const float scale = depth > radius ? 0.5f / look_tolerance(2 * radius * pixels / depth) : 1;
                look = parts_at([&](const MeshDraw& d) {
                    return depth > radius ? detail_level(scale * round_radius(d.kind, mesh_bounds(d.model)) * pixels / depth) : 0;
                });
            },
            [&] {
                // Likewise in shadow-map texels: a unit is a dozen or two of them tall.
                const float scale = 0.5f / look_tolerance(2 * radius / view.shadow_texel);
                shadow_look = parts_at([&](const MeshDraw& d) {
                    return detail_level(scale * round_radius(d.kind, mesh_bounds(d.model)) / view.shadow_texel);
                });
            });
        // Out of room for another merged mesh: shape by shape.
        if ((p.seen && look < 0) || (p.casts && shadow_look < 0)) {
            for (size_t i = first; i < end; ++i) single(i);
            return;
        }
        if (p.seen) {
            out.order[first] = p.depth;
            look_opaque[2 * static_cast<size_t>(look) + (p.cone_lit ? 1 : 0)].push_back(first);
        }
        if (p.casts) {
            const int heading = heading_bucket(list.objects[static_cast<size_t>(list.meshes[first].object)]);
            look_casters[kCasterSlots * static_cast<size_t>(shadow_look) + static_cast<size_t>(heading + 1)].push_back(first);
        }
    };
    for (size_t i = 0; i < list.meshes.size();) {
        const int object = list.meshes[i].object;
        size_t end = i + 1;
        while (object >= 0 && end < list.meshes.size() && list.meshes[end].object == object) ++end;
        if (object >= 0 && static_cast<size_t>(object) < list.objects.size() && mergeable(list.meshes, i, end)) {
            merged(i, end);
        } else {
            for (size_t k = i; k < end; ++k) single(k);
        }
        i = end;
    }
    for (size_t k = 0; k < 2 * out.looks.size(); ++k)
        std::stable_sort(look_opaque[k].begin(), look_opaque[k].end(), [&](size_t a, size_t c) { return out.order[a] < out.order[c]; });
    for (std::vector<size_t>* bucket = opaque; bucket != blended; ++bucket)
        std::stable_sort(bucket->begin(), bucket->end(), [&](size_t a, size_t c) { return out.order[a] < out.order[c]; });
    // Merged objects (the units, mostly nearest the camera) before the single shapes.
    auto emit_looks = [&](const std::vector<size_t>* buckets, size_t per_look, std::vector<MeshBatch>& batches) {
        for (size_t k = 0; k < per_look * out.looks.size(); ++k) {
            const std::vector<size_t>& d = buckets[k];
            if (d.empty()) continue;
            MeshBatch b;
            b.look = static_cast<int>(k / per_look);
            if (per_look == kCasterSlots) b.heading = static_cast<int>(k % per_look) - 1;
            else b.cone_lit = k % per_look == 1;
            b.first = out.instances.size() / kInstanceFloats;
            b.count = d.size();
            for (size_t i : d) {
                const Mat4& m = list.objects[static_cast<size_t>(list.meshes[i].object)];
                out.instances.insert(out.instances.end(), std::begin(m.m), std::end(m.m));
                out.instances.insert(out.instances.end(), {1, 1, 1, 1, 1});
            }
            batches.push_back(b);
        }
    };
    emit_looks(look_casters, kCasterSlots, out.shadow_casters);
    emit(casters, list.meshes, out.instances, out.shadow_casters);
    emit_looks(look_opaque, 2, out.opaque);
    emit(opaque, list.meshes, out.instances, out.opaque);
    emit(large, list.meshes, out.instances, out.opaque);
    emit(blended, list.meshes, out.instances, out.blended);
}

}  // namespace cs
