#include "engine/render/mesh_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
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

}  // namespace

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
    for (size_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        const MeshBounds b = mesh_bounds(d.model);
        const bool round = is_round(d.kind), mirrored = mirrors(d.model);
        if (camera.sees(b.center, b.radius)) {
            float depth = vp[3] * b.center.x + vp[7] * b.center.y + vp[11] * b.center.z + vp[15];
            int level = round && depth > b.radius ? detail_level(round_radius(d.kind, b) * pixels / depth) : 0;
            bool lit_by_cone = false;
            for (const ConeLightDraw& c : list.cone_lights) lit_by_cone = lit_by_cone || cone_reaches(c, b.center, b.radius);
            const bool big = b.radius > kLargeRadius;
            out.order[i] = big ? b.radius : depth;
            (d.color.a < 0.999f ? blended : big ? large : opaque)[key_of(lit_by_cone, d.kind, level, mirrored)].push_back(i);
        }
        if (view.shadows && d.kind != MeshKind::plane && sun.sees(b.center, b.radius)) {
            float down = -view.sun_direction.y;
            float reach = down > 0.05f ? (b.center.y + b.radius - lowest) / down : 1e4f;
            Vec3 end = b.center + view.sun_direction * reach;
            if (camera.sees_swept(b.center, end, b.radius)) {
                int level = round ? detail_level(round_radius(d.kind, b) / view.shadow_texel) : 0;
                casters[key_of(false, d.kind, level, mirrored)].push_back(i);
            }
        }
    }
    for (std::vector<size_t>* bucket = opaque; bucket != blended; ++bucket)
        std::stable_sort(bucket->begin(), bucket->end(), [&](size_t a, size_t c) { return out.order[a] < out.order[c]; });
    emit(casters, list.meshes, out.instances, out.shadow_casters);
    emit(opaque, list.meshes, out.instances, out.opaque);
    emit(large, list.meshes, out.instances, out.opaque);
    emit(blended, list.meshes, out.instances, out.blended);
}

}  // namespace cs
