#include "engine/navigation/navigation.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>

#include "engine/core/field_traits.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

namespace cs {

namespace {

constexpr int kFirstCapacity = 1024;   // the crowd doubles whenever it is full
constexpr float kArrival = 0.1f;         // nearer than this to the destination counts as there
constexpr float kRetarget = 0.1f;        // destination moves smaller than this keep the path
constexpr float kWalkBack = 0.5f;        // an arrived agent pushed this far out of reach walks back
constexpr unsigned short kWalkFlag = 1;  // the one poly flag: walkable

// Steering of a large crowd: a coarser velocity search, a shorter look-out for neighbours, and no
// velocity search at all for an agent with nothing near it. Off unless the scene asks for it.
struct CrowdTuning {
    int from_agents = 0;  // 0: never
    float velocity_bias = 0.4f;
    int divisions = 7, rings = 2, depth = 5;
    float query_range = 12;  // in agent radii
    bool skip_lone = false;
    bool optimize_visibility = true;
    // The crowd moves once every this many frames; in between, agents carry on along the
    // velocity it gave them.
    int update_every = 1;
    // An agent that presses on others standing at the same destination stands as well, so a
    // crowd sharing one destination settles around it instead of jostling on.
    bool arrive_against_others = false;

    static void describe(RecordFields<CrowdTuning>& f) {
        f.field("from_agents", &CrowdTuning::from_agents, false)
            .field("velocity_bias", &CrowdTuning::velocity_bias, false)
            .field("divisions", &CrowdTuning::divisions, false)
            .field("rings", &CrowdTuning::rings, false)
            .field("depth", &CrowdTuning::depth, false)
            .field("query_range", &CrowdTuning::query_range, false)
            .field("lone_agents_skip_avoidance", &CrowdTuning::skip_lone, false)
            .field("optimize_visibility", &CrowdTuning::optimize_visibility, false)
            .field("update_every", &CrowdTuning::update_every, false)
            .field("arrive_against_others", &CrowdTuning::arrive_against_others, false);
    }
};

// What the crowd is told about an agent. `large`: the large-crowd steering; `avoid`: whether it
// searches for a velocity around its neighbours this frame.
dtCrowdAgentParams agent_params(const NavAgent& a, const CrowdTuning& t, bool large, bool avoid) {
    dtCrowdAgentParams params{};
    params.radius = a.radius;
    params.height = a.height;
    params.maxAcceleration = a.acceleration;
    params.maxSpeed = a.speed;
    params.collisionQueryRange = a.radius * (large ? t.query_range : 12.0f);
    params.pathOptimizationRange = a.radius * 30;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (!large || t.optimize_visibility) params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    if (avoid) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = large ? 1 : 0;
    return params;
}

// The thinnest agent the crowd steers.
constexpr float kMinAgentRadius = 0.05f;

struct Settings {
    float cell_size = 0.3f;
    float cell_height = 0.2f;
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float agent_climb = 0.4f;
    float max_slope = 45;
    CrowdTuning crowd;

    static void describe(RecordFields<Settings>& f) {
        f.field("cell_size", &Settings::cell_size, false)
            .field("cell_height", &Settings::cell_height, false)
            .field("agent_radius", &Settings::agent_radius, false)
            .field("agent_height", &Settings::agent_height, false)
            .field("agent_climb", &Settings::agent_climb, false)
            .field("max_slope", &Settings::max_slope, false)
            .field("large_crowd", &Settings::crowd, false);
    }
};

// What the mesh builder can work with; outside it Recast fails or runs out of memory. The agent
// radius also sizes the crowd's neighbour grid, whose cells must have a width: none at 0.
std::string out_of_range(const Settings& s) {
    struct Bound {
        const char* name;
        float value, low, high;
    };
    const Bound bounds[] = {
        {"cell_size", s.cell_size, 0.05f, 10},       {"cell_height", s.cell_height, 0.05f, 10},
        {"agent_radius", s.agent_radius, kMinAgentRadius, 50}, {"agent_height", s.agent_height, 0.1f, 100},
        {"agent_climb", s.agent_climb, 0, 100},      {"max_slope", s.max_slope, 0, 90},
    };
    for (const Bound& b : bounds)
        if (!(b.value >= b.low && b.value <= b.high))
            return fmt::format("field \"{}\": {} is not from {} to {}", b.name, b.value, b.low, b.high);
    // The large-crowd steering: what the crowd's velocity search takes.
    const CrowdTuning& c = s.crowd;
    const Bound crowd_bounds[] = {
        {"from_agents", static_cast<float>(c.from_agents), 0, 100000},
        {"velocity_bias", c.velocity_bias, 0, 1},
        {"divisions", static_cast<float>(c.divisions), 1, DT_MAX_PATTERN_DIVS},
        {"rings", static_cast<float>(c.rings), 1, DT_MAX_PATTERN_RINGS},
        {"depth", static_cast<float>(c.depth), 1, 10},
        {"query_range", c.query_range, 0.1f, 100},
        {"update_every", static_cast<float>(c.update_every), 1, 8},
    };
    for (const Bound& b : crowd_bounds)
        if (!(b.value >= b.low && b.value <= b.high))
            return fmt::format("field \"large_crowd\": field \"{}\": {} is not from {} to {}", b.name, b.value, b.low,
                               b.high);
    // With an even number of divisions the crowd library's velocity search reads one sample a
    // ring that it never wrote (left-over stack memory), so the same battle plays differently
    // from run to run.
    if (c.divisions % 2 == 0)
        return fmt::format("field \"large_crowd\": field \"divisions\": {} is even; the velocity search takes an odd "
                           "number",
                           c.divisions);
    return {};
}

// Throws FieldError for settings that are not numbers, not known or out of range.
Settings parse_settings(const Data& scene) {
    Settings s;
    const Data* it = scene.find("navigation");
    if (!it) return s;
    LoadContext ctx;
    FieldTraits<Settings>::read(*it, s, ctx);
    if (std::string why = out_of_range(s); !why.empty()) throw FieldError(why);
    return s;
}

Settings read_settings(const Data& scene) {
    try {
        return parse_settings(scene);
    } catch (const FieldError& e) {
        // Loading refuses such settings; a scene built in code falls back to the defaults.
        Log::errorf("navigation settings: {}; the defaults are used", e.what());
        return {};
    }
}

struct Triangles {
    std::vector<float> verts;
    std::vector<int> tris;
    void add(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
        // Recast reads the facing from the winding.
        if (dot(cross(b - a, c - a), outward) < 0) std::swap(b, c);
        int base = static_cast<int>(verts.size() / 3);
        for (Vec3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
        tris.insert(tris.end(), {base, base + 1, base + 2});
    }
};

// The 8 world corners of a box of half size `h` around `center` in the object's frame.
std::vector<Vec3> box_corners(const SceneObject& o, Vec3 center, Vec3 h) {
    std::vector<Vec3> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(o.transform_point(center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}));
    return out;
}

void add_box(Triangles& t, const SceneObject& o, Vec3 center, Vec3 h) {
    auto c = box_corners(o, center, h);
    Vec3 mid = o.transform_point(center);
    // Each face by the corner bit that is fixed on it.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            std::vector<Vec3> f;
            for (int i = 0; i < 8; ++i)
                if (((i >> axis) & 1) == side) f.push_back(c[static_cast<size_t>(i)]);
            // f holds the face's corners in bit order: 0,1,3,2 goes round it.
            Vec3 out = (f[0] + f[1] + f[2] + f[3]) * 0.25f - mid;
            t.add(f[0], f[1], f[3], out);
            t.add(f[0], f[3], f[2], out);
        }
}

Vec3 volume_half(const CollisionVolume& v) {
    if (auto* b = dynamic_cast<const CollisionBox*>(&v)) return b->size * 0.5f;
    if (auto* s = dynamic_cast<const CollisionSphere*>(&v)) return {s->radius, s->radius, s->radius};
    if (auto* c = dynamic_cast<const CollisionCapsule*>(&v))
        return {c->radius, std::max(c->height * 0.5f, c->radius), c->radius};
    return {};
}

// Convex hull in the x-z plane (monotone chain), as x,y,z triples with y = 0.
std::vector<float> footprint(std::vector<Vec3> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec3 a, Vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto turn = [](Vec3 o, Vec3 a, Vec3 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    std::vector<Vec3> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && turn(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    std::vector<float> out;
    for (Vec3 p : hull) out.insert(out.end(), {p.x, 0, p.z});
    return out;
}

struct Footprint {
    std::vector<float> verts;
    float ymin, ymax;
};

void add_footprint(std::vector<Footprint>& out, const std::vector<Vec3>& corners) {
    Footprint f;
    f.verts = footprint(corners);
    f.ymin = f.ymax = corners[0].y;
    for (Vec3 c : corners) {
        f.ymin = std::min(f.ymin, c.y);
        f.ymax = std::max(f.ymax, c.y);
    }
    if (f.verts.size() >= 9) out.push_back(std::move(f));
}

Vec3 from(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

std::string check_navigation_settings(const Data& scene_settings) {
    try {
        parse_settings(scene_settings);
    } catch (const FieldError& e) {
        return e.what();
    }
    return {};
}

// ---- markers ----

void NavWalkable::on_enable() { world().service<Navigation>().mark_dirty(); }
void NavWalkable::on_disable() {
    if (auto* n = world().find_service<Navigation>()) n->mark_dirty();
}
std::string NavWalkable::validate() const {
    if (size.x < 0 || size.y < 0) return fmt::format("walkable size ({}, {}) is negative", size.x, size.y);
    return {};
}

void NavObstacle::on_enable() { world().service<Navigation>().mark_dirty(); }
void NavObstacle::on_disable() {
    if (auto* n = world().find_service<Navigation>()) n->mark_dirty();
}
std::string NavObstacle::validate() const {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        return fmt::format("obstacle size ({}, {}, {}) is negative", size.x, size.y, size.z);
    return {};
}

// ---- agents ----

void NavAgent::set_destination(Vec3 target) {
    Vec3 snapped = target;
    bool on_mesh = false;
    // Units set their destination every frame: the service is looked up only before it took the agent.
    if (auto* n = nav_ ? nav_ : world().find_service<Navigation>()) {
        // The same point on the same mesh snaps to the same place: units set their destination
        // every frame, mostly to where it already was.
        if (snap_generation_ == n->mesh_generation() && snap_target_ == target) {
            snapped = snap_result_;
            on_mesh = snap_on_mesh_;
        } else {
            on_mesh = n->snap_point(target, snapped);
            snap_generation_ = n->mesh_generation();
            snap_target_ = target;
            snap_result_ = snapped;
            snap_on_mesh_ = on_mesh;
        }
    }
    if (has_destination_ && (snapped - requested_).length() <= kRetarget && destination_snapped_ == on_mesh) {
        destination_ = snapped;
        return;
    }
    destination_ = snapped;
    destination_snapped_ = on_mesh;
    has_destination_ = true;
    if (arrived_ && distance(object().position(), snapped) <= std::max(stopping_distance, kArrival)) return;
    arrived_ = false;
    request_dirty_ = true;
}

Quat NavAgent::heading_along(Vec3 flat) {
    // Bit for bit the same velocity gives the same heading (a signed zero counts as different).
    if (!heading_known_ || std::memcmp(&flat, &heading_velocity_, sizeof flat) != 0) {
        heading_ = Quat::look_rotation(flat.normalized());
        heading_velocity_ = flat;
        heading_known_ = true;
    }
    return heading_;
}

void NavAgent::warp(Vec3 position) {
    object().set_position(position);
    if (nav_ && crowd_index_ >= 0) nav_->place(*this, position);
}

void NavAgent::on_enable() { world().service<Navigation>().add_agent(*this); }
void NavAgent::on_disable() {
    if (auto* n = world().find_service<Navigation>()) n->remove_agent(*this);
}

std::string NavAgent::validate() const {
    // The crowd slows an agent down over two of its radii and sizes its neighbour search by them:
    // an agent without a width is never steered.
    if (!(radius >= kMinAgentRadius))
        return fmt::format("navigation agent radius {} is below {}", radius, kMinAgentRadius);
    if (height < 0) return fmt::format("navigation agent height {} is negative", height);
    if (speed < 0) return fmt::format("navigation agent speed {} is negative", speed);
    if (acceleration < 0) return fmt::format("navigation agent acceleration {} is negative", acceleration);
    if (angular_speed < 0) return fmt::format("navigation agent angular speed {} is negative", angular_speed);
    if (stopping_distance < 0)
        return fmt::format("navigation agent stopping distance {} is negative", stopping_distance);
    return {};
}

// ---- the service ----

struct Navigation::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    float extents[3] = {2, 4, 2};
    int capacity = kFirstCapacity;
    float max_radius = 2;  // what the crowd's neighbour grid is sized for (see build)
    CrowdTuning tuning;
    bool large = false;  // the large-crowd steering is on
    float pending_dt = 0;  // game time the crowd has not moved yet
    int frames_waiting = 0;
    std::vector<NavAgent*> by_index;  // the agent at each place of the crowd, for this move

    // A crowd of `n` places on the mesh with both kinds of steering set up; nullptr on failure.
    dtCrowd* make_crowd(int n) const {
        dtCrowd* c = dtAllocCrowd();
        if (!c || !c->init(n, max_radius, mesh)) {
            dtFreeCrowd(c);
            return nullptr;
        }
        dtObstacleAvoidanceParams coarse = *c->getObstacleAvoidanceParams(0);
        coarse.velBias = tuning.velocity_bias;
        coarse.adaptiveDivs = static_cast<unsigned char>(std::clamp(tuning.divisions, 1, DT_MAX_PATTERN_DIVS));
        coarse.adaptiveRings = static_cast<unsigned char>(std::clamp(tuning.rings, 1, DT_MAX_PATTERN_RINGS));
        coarse.adaptiveDepth = static_cast<unsigned char>(std::clamp(tuning.depth, 1, 10));
        c->setObstacleAvoidanceParams(1, &coarse);
        return c;
    }

    uint64_t generation = 1;  // changes whenever the mesh goes
    // Recent snaps to the mesh, one place for each hash of the point's bits; an entry counts
    // only for the mesh generation it was made on.
    struct Snap {
        Vec3 point;
        float result[3] = {};
        dtPolyRef ref = 0;
        uint64_t generation = 0;
        bool on_mesh = false;
    };
    std::vector<Snap> snaps;
    dtQueryFilter filter;  // every polygon, every cost 1: made once, not for each search

    ~Impl() { clear(); }
    void clear() {
        ++generation;
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
    }

    // As nearest, for a point asked about lately: many units head for the same point (one enemy
    // they all chase) in the same frame. `agents` sizes the memory.
    bool remembered_nearest(Vec3 point, size_t agents, dtPolyRef& ref, float* out) {
        // Room for about two points an agent; growing forgets what was there.
        const size_t room = std::bit_ceil(std::max<size_t>(64, agents * 2));
        if (snaps.size() < room) snaps.assign(room, {});
        uint32_t bits[3];
        std::memcpy(bits, &point, sizeof bits);
        uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        Snap& s = snaps[h & (snaps.size() - 1)];
        // Bit for bit the same point (a signed zero counts as different) on the same mesh.
        if (s.generation != generation || std::memcmp(&s.point, &point, sizeof point) != 0) {
            s.point = point;
            s.generation = generation;
            s.on_mesh = nearest(point, s.ref, s.result);
        }
        if (!s.on_mesh) return false;
        ref = s.ref;
        std::memcpy(out, s.result, sizeof s.result);
        return true;
    }

    // Nearest polygon, searching wider and wider boxes.
    bool nearest(Vec3 p, dtPolyRef& ref, float* out) const {
        if (!query) return false;
        const float pos[3] = {p.x, p.y, p.z};
        for (float grow : {1.0f, 10.0f, 100.0f}) {
            const float ext[3] = {extents[0] * grow, extents[1] * grow, extents[2] * grow};
            ref = 0;
            if (dtStatusSucceed(query->findNearestPoly(pos, ext, &filter, &ref, out)) && ref) return true;
        }
        return false;
    }
};

Navigation::Navigation(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

Navigation::~Navigation() {
    for (NavAgent* a : agents_) {
        a->crowd_index_ = -1;
        a->nav_ = nullptr;
    }
}

bool Navigation::has_mesh() const { return impl_->mesh != nullptr; }
uint64_t Navigation::mesh_generation() const { return impl_->generation; }

bool Navigation::nearest_point(Vec3 point, Vec3& out) const {
    dtPolyRef ref;
    float p[3];
    if (!impl_->nearest(point, ref, p)) return false;
    out = from(p);
    return true;
}

bool Navigation::snap_point(Vec3 point, Vec3& out) {
    dtPolyRef ref;
    float p[3];
    if (!impl_->remembered_nearest(point, agents_.size(), ref, p)) {
        out = point;
        return false;
    }
    out = from(p);
    return true;
}

void Navigation::scene_loaded() {
    impl_->large = false;  // a new scene starts with the ordinary steering
    if (!world_.find_all<NavWalkable>().empty()) {
        build();
        return;
    }
    // A scene without walkable ground (a menu) keeps no mesh of the scene before.
    for (NavAgent* a : agents_) set_crowd_index(*a, -1);
    impl_->clear();
    dirty_ = false;
}

bool Navigation::build() {
    dirty_ = false;
    for (NavAgent* a : agents_) set_crowd_index(*a, -1);
    impl_->clear();
    Settings s = read_settings(world_.scene_settings());

    Triangles tris;
    for (NavWalkable* w : world_.find_all<NavWalkable>()) {
        if (!w->enabled()) continue;
        const SceneObject& o = w->object();
        if (w->size.x > 0 && w->size.y > 0) {
            Vec3 h{w->size.x * 0.5f, 0, w->size.y * 0.5f};
            Vec3 a = o.transform_point({-h.x, 0, -h.z}), b = o.transform_point({h.x, 0, -h.z});
            Vec3 c = o.transform_point({h.x, 0, h.z}), d = o.transform_point({-h.x, 0, h.z});
            Vec3 up = o.up();
            tris.add(a, b, c, up);
            tris.add(a, c, d, up);
            continue;
        }
        bool any = false;
        for (auto* box : o.get_components<CollisionBox>()) {
            add_box(tris, o, box->center, box->size * 0.5f);
            any = true;
        }
        if (!any)
            Log::errorf("walkable \"{}\" has neither a size nor a collision box; it is left out of the navigation mesh",
                        o.path());
    }
    if (tris.tris.empty()) {
        if (!logged_no_surface_) Log::error("no walkable surface for the navigation mesh: agents cannot move");
        logged_no_surface_ = true;
        return false;
    }
    logged_no_surface_ = false;

    std::vector<Footprint> blocks;
    for (NavObstacle* ob : world_.find_all<NavObstacle>()) {
        if (!ob->enabled()) continue;
        const SceneObject& o = ob->object();
        if (ob->size.x > 0 && ob->size.z > 0) {
            add_footprint(blocks, box_corners(o, {}, ob->size * 0.5f));
            continue;
        }
        for (auto* v : o.get_components_in_children<CollisionVolume>(false))
            if (v->enabled()) add_footprint(blocks, box_corners(v->object(), v->center, volume_half(*v)));
    }

    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agent_climb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    int nverts = static_cast<int>(tris.verts.size() / 3), ntris = static_cast<int>(tris.tris.size() / 3);
    rcCalcBounds(tris.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Span tops round up to whole cells: starting the grid just under a cell below the lowest
    // surface keeps that surface (a flat field) within 0.01 of its true height.
    cfg.bmin[1] -= 1 - 0.01f;
    cfg.bmax[1] += s.agent_height;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    bool ok = false;
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    unsigned char* nav_data = nullptr;
    int nav_size = 0;
    do {
        if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) break;
        std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, tris.verts.data(), nverts, tris.tris.data(), ntris,
                                areas.data());
        if (!rcRasterizeTriangles(&ctx, tris.verts.data(), nverts, tris.tris.data(), areas.data(), ntris, *hf,
                                  cfg.walkableClimb))
            break;
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) break;
        // Obstacles reach down past their base so a piece standing just above the ground
        // still blocks it.
        for (auto& f : blocks)
            rcMarkConvexPolyArea(&ctx, f.verts.data(), static_cast<int>(f.verts.size() / 3),
                                 f.ymin - s.agent_climb - 2 * cfg.ch, f.ymax, RC_NULL_AREA, *chf);
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) break;
        if (!rcBuildDistanceField(&ctx, *chf)) break;
        if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) break;
        if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) break;
        if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) break;
        if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) break;
        if (pmesh->npolys == 0) break;
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

        dtNavMeshCreateParams p{};
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        p.walkableHeight = s.agent_height;
        p.walkableRadius = s.agent_radius;
        p.walkableClimb = s.agent_climb;
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        if (!dtCreateNavMeshData(&p, &nav_data, &nav_size)) break;
        ok = true;
    } while (false);
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    if (!ok) {
        Log::error("the navigation mesh could not be built from the walkable surfaces");
        return false;
    }

    impl_->mesh = dtAllocNavMesh();
    impl_->query = dtAllocNavMeshQuery();
    float max_radius = s.agent_radius;
    for (NavAgent* a : agents_) max_radius = std::max(max_radius, a->radius);
    // The crowd's neighbour grid has cells three of these wide. Tuned for large crowds, a cell is
    // as wide as the large-crowd neighbour search, so a search looks at four cells at most;
    // otherwise the cells are wide (6) for any agent size.
    impl_->max_radius = s.crowd.from_agents > 0
                            ? std::max(max_radius, s.agent_radius * s.crowd.query_range * 2.0f / 3.0f)
                            : std::max(max_radius, 2.0f);
    impl_->tuning = s.crowd;
    impl_->capacity = kFirstCapacity;
    while (impl_->capacity < static_cast<int>(agents_.size())) impl_->capacity *= 2;
    // The mesh owns the tile data only once it has taken the tile; a failed init leaves it ours.
    const bool data_taken = impl_->mesh && dtStatusSucceed(impl_->mesh->init(nav_data, nav_size, DT_TILE_FREE_DATA));
    if (!data_taken) dtFree(nav_data);
    const bool mesh_ok = data_taken && impl_->query && dtStatusSucceed(impl_->query->init(impl_->mesh, 2048));
    if (mesh_ok) impl_->crowd = impl_->make_crowd(impl_->capacity);
    if (!mesh_ok || !impl_->crowd) {
        impl_->clear();
        Log::error("the navigation mesh could not be set up");
        return false;
    }
    impl_->extents[0] = impl_->extents[2] = std::max(2.0f, s.agent_radius * 4);
    impl_->extents[1] = std::max(4.0f, s.agent_height * 2);
    // Agents known before the build join the new crowd where they stand.
    for (NavAgent* a : agents_) {
        a->requesting_ = false;
        a->request_dirty_ = a->has_destination_;
        for (float& v : a->sent_) v = -1;
        if (a->has_destination_) a->set_destination(a->destination_);
        place(*a, a->object().position());
    }
    return true;
}

bool Navigation::grow_crowd() { return remake_crowd(impl_->capacity * 2); }

bool Navigation::remake_crowd(int capacity) {
    dtCrowd* fresh = impl_->make_crowd(capacity);
    if (!fresh) return false;
    dtFreeCrowd(impl_->crowd);
    impl_->crowd = fresh;
    impl_->capacity = capacity;
    // Everyone joins the new crowd where they stand and asks for their destination again.
    for (NavAgent* a : agents_) {
        set_crowd_index(*a, -1);
        a->requesting_ = false;
        a->request_dirty_ = a->has_destination_;
        for (float& v : a->sent_) v = -1;
    }
    for (NavAgent* a : agents_) place(*a, a->object().position());
    return true;
}

void Navigation::add_agent(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    agent.nav_ = this;
    agent.crowd_index_ = -1;
    ++outside_;
    agent.requesting_ = false;
    agent.request_dirty_ = agent.has_destination_;
    agent.velocity_ = {};
    for (float& v : agent.sent_) v = -1;
    if (impl_->crowd && !dirty_) place(agent, agent.object().position());
}

void Navigation::remove_agent(NavAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it == agents_.end()) return;
    if (agent.crowd_index_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowd_index_);
    set_crowd_index(agent, -1);
    --outside_;  // it leaves the list
    agent.velocity_ = {};
    agent.nav_ = nullptr;
    agents_.erase(it);
}

void Navigation::place(NavAgent& agent, Vec3 position) {
    if (!impl_->crowd) return;
    if (agent.crowd_index_ >= 0) impl_->crowd->removeAgent(agent.crowd_index_);
    set_crowd_index(agent, -1);
    dtPolyRef ref;
    float p[3];
    if (!impl_->nearest(position, ref, p)) {
        if (!agent.logged_off_mesh_)
            Log::errorf("navigation agent \"{}\" is far from any walkable surface", agent.object().path());
        agent.logged_off_mesh_ = true;
        return;
    }
    dtCrowdAgentParams params = agent_params(agent, impl_->tuning, impl_->large, true);
    int idx = impl_->crowd->addAgent(p, &params);
    if (idx < 0 && grow_crowd()) return;  // every agent, this one too, joined the bigger crowd
    agent.crowd_full_ = idx < 0;
    if (idx < 0) {
        // Tried again every frame until a place frees up: one line, then a count.
        Log::error_repeating("navigation agents that could not join the full crowd",
                             fmt::format("navigation agent \"{}\" cannot join: the crowd is full ({} agents)",
                                         agent.object().path(), impl_->capacity));
        return;
    }
    agent.large_ = impl_->large;
    agent.avoiding_ = true;
    set_crowd_index(agent, idx);
    agent.requesting_ = false;
    agent.request_dirty_ = agent.has_destination_;
    agent.velocity_ = {};
    agent.sent_[0] = agent.radius;
    agent.sent_[1] = agent.height;
    agent.sent_[2] = agent.acceleration;
    agent.sent_[3] = agent.speed;
    agent.object().set_position(from(p));
    agent.last_written_ = from(p);
}

// Hands the agent's wishes (destination, stop, settings) to the crowd.
void Navigation::sync(NavAgent& a) {
    dtCrowd* crowd = impl_->crowd;
    if (a.crowd_index_ < 0) return;
    Vec3 pos = a.object().position();
    if ((pos - a.last_written_).length() > 1e-3f) place(a, pos);  // moved by code
    if (a.crowd_index_ < 0) return;
    // In a large crowd an agent that stands, or had no neighbour and no wall near it last frame,
    // skips the velocity search: it walks straight, and the crowd's pushing apart still holds.
    const dtCrowdAgent* now = crowd->getAgent(a.crowd_index_);
    const bool moving = a.has_destination_ && !a.stopped_ && !a.arrived_;
    const bool avoid = !impl_->large || !impl_->tuning.skip_lone ||
                       (moving && (now->nneis > 0 || now->boundary.getSegmentCount() > 0));
    if (a.sent_[0] != a.radius || a.sent_[1] != a.height || a.sent_[2] != a.acceleration || a.sent_[3] != a.speed ||
        a.large_ != impl_->large || a.avoiding_ != avoid) {
        dtCrowdAgentParams params = agent_params(a, impl_->tuning, impl_->large, avoid);
        crowd->updateAgentParameters(a.crowd_index_, &params);
        a.large_ = impl_->large;
        a.avoiding_ = avoid;
        a.sent_[0] = a.radius;
        a.sent_[1] = a.height;
        a.sent_[2] = a.acceleration;
        a.sent_[3] = a.speed;
    }
    if (a.has_destination_ && !a.destination_snapped_) a.set_destination(a.destination_);
    float reach = std::max(a.stopping_distance, kArrival);
    if (a.has_destination_ && !a.arrived_ && distance(pos, a.destination_) <= reach) {
        a.arrived_ = true;
        a.arrived_reach_ = 0;
    } else if (a.has_destination_ && !a.arrived_ && !a.stopped_ && impl_->large &&
               impl_->tuning.arrive_against_others && presses_on_arrived(a, *now)) {
        a.arrived_ = true;
        a.arrived_reach_ = distance(pos, a.destination_);
    } else if (a.arrived_ && distance(pos, a.destination_) > std::max(reach, a.arrived_reach_) + kWalkBack) {
        // Pushed away by others (or moved): the destination is still wanted.
        a.arrived_ = false;
        a.request_dirty_ = true;
    }
    bool want = a.has_destination_ && !a.stopped_ && !a.arrived_;
    if (want && (a.request_dirty_ || !a.requesting_)) {
        dtPolyRef ref;
        float p[3];
        if (impl_->remembered_nearest(a.destination_, agents_.size(), ref, p)) {
            crowd->requestMoveTarget(a.crowd_index_, ref, p);
            a.requested_ = from(p);
            a.requesting_ = true;
        }
        a.request_dirty_ = false;
    } else if (!want && a.requesting_) {
        crowd->resetMoveTarget(a.crowd_index_);
        a.requesting_ = false;
    }
    if (!want) {
        // Standing: no drift left over from walking.
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowd_index_);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
}

// Whether the agent touched, at the crowd's last move, a neighbour that stands arrived at the
// same destination.
bool Navigation::presses_on_arrived(const NavAgent& a, const dtCrowdAgent& crowd_agent) const {
    // Steering keeps walkers a little apart from those in their way: nearer than this counts.
    constexpr float kTouch = 1.25f;
    for (int j = 0; j < crowd_agent.nneis; ++j) {
        const auto idx = static_cast<size_t>(crowd_agent.neis[j].idx);
        const NavAgent* n = idx < impl_->by_index.size() ? impl_->by_index[idx] : nullptr;
        if (!n || !n->arrived_ || distance(n->destination_, a.destination_) > kRetarget) continue;
        const float touch = (a.radius + n->radius) * kTouch;
        if (crowd_agent.neis[j].dist <= touch * touch) return true;  // squared distances
    }
    return false;
}

// Moves the object after the crowd's step and checks for arrival.
void Navigation::follow(NavAgent& a, float dt) {
    if (a.crowd_index_ < 0) return;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowd_index_);
    Vec3 pos = from(ag->npos);
    a.remaining_ = 0;
    if (a.has_destination_) {
        if (a.requesting_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0) {
            Vec3 prev = pos;
            for (int i = 0; i < ag->ncorners; ++i) {
                Vec3 c = from(&ag->cornerVerts[i * 3]);
                a.remaining_ += distance(prev, c);
                prev = c;
            }
            if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
                a.remaining_ += distance(prev, a.destination_);
        } else {
            a.remaining_ = distance(pos, a.destination_);
        }
    }
    bool walking = a.requesting_ && !a.stopped_;
    if (walking && a.remaining_ <= std::max(a.stopping_distance, kArrival)) {
        a.arrived_ = true;
        a.arrived_reach_ = 0;
        impl_->crowd->resetMoveTarget(a.crowd_index_);
        a.requesting_ = false;
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        walking = false;
    }
    Vec3 vel = from(ag->vel);
    a.velocity_ = walking ? vel : Vec3{};
    SceneObject& o = a.object();
    Vec3 flat{vel.x, 0, vel.z};
    if (walking && flat.length() > 0.05f) {
        o.set_pose(pos, rotate_towards(o.rotation(), a.heading_along(flat), a.angular_speed * dt));
    } else {
        o.set_position(pos);
    }
    a.last_written_ = o.position();
}

void Navigation::frame_update(float dt) {
    if (dt <= 0) return;  // game time stands still
    if (dirty_ && !agents_.empty()) build();
    if (!impl_->crowd) return;
    // Copy: placing an agent never changes the list, but keep the loop safe anyway.
    frame_agents_.assign(agents_.begin(), agents_.end());
    const std::vector<NavAgent*>& list = frame_agents_;
#ifndef NDEBUG
    assert(outside_ == std::count_if(list.begin(), list.end(), [](const NavAgent* a) { return a->crowd_index_ < 0; }));
#endif
    // Only when some agent is outside the crowd: at many agents a pass over them all is a memory
    // read an agent.
    if (outside_ > 0)
        for (NavAgent* a : list)
            if (a->crowd_index_ < 0) place(*a, a->object().position());
    // The large-crowd steering starts once the crowd is large enough and stays on for the scene.
    const CrowdTuning& t = impl_->tuning;
    if (t.from_agents > 0 && static_cast<int>(agents_.size()) >= t.from_agents) impl_->large = true;
    // A large crowd may move every few frames, all the time since it last moved at once; agents
    // carry on along their velocities in between.
    impl_->pending_dt += dt;
    const int every = impl_->large ? t.update_every : 1;
    if (++impl_->frames_waiting < every) {
        for (NavAgent* a : list) carry(*a, dt);
    } else {
        const float step = impl_->pending_dt;
        impl_->pending_dt = 0;
        impl_->frames_waiting = 0;
        if (impl_->large && t.arrive_against_others) {
            impl_->by_index.assign(static_cast<size_t>(impl_->capacity), nullptr);
            for (NavAgent* a : list)
                if (a->crowd_index_ >= 0) impl_->by_index[static_cast<size_t>(a->crowd_index_)] = a;
        }
        for (NavAgent* a : list) sync(*a);
        impl_->crowd->update(step, nullptr);
        for (NavAgent* a : list) follow(*a, step);
    }
    if (outside_ > 0)
        for (NavAgent* a : list)
            if (a->crowd_index_ < 0 && a->crowd_full_) walk_outside_crowd(*a, dt);
}

void Navigation::set_crowd_index(NavAgent& a, int index) {
    if (a.nav_ == this) outside_ += (index < 0 ? 1 : 0) - (a.crowd_index_ < 0 ? 1 : 0);
    a.crowd_index_ = index;
}

// Between the crowd's moves: a walking agent goes on along its velocity on the ground plane, its
// heading turning as in follow. The crowd still has it where it last put it and moves it from
// there; an agent that code moved, or that was stopped, is left where it is.
void Navigation::carry(NavAgent& a, float dt) {
    if (a.crowd_index_ < 0) return;
    SceneObject& o = a.object();
    Vec3 pos = o.position();
    if ((pos - a.last_written_).length() > 1e-3f) return;  // moved by code: placed at the next move
    if (a.stopped_ || a.arrived_ || !a.has_destination_) {
        a.velocity_ = {};
        return;
    }
    Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
    if (flat.length_squared() == 0) return;
    if (flat.length() > 0.05f)
        o.set_pose(pos + flat * dt, rotate_towards(o.rotation(), a.heading_along(flat), a.angular_speed * dt));
    else
        o.set_position(pos + flat * dt);
    a.last_written_ = o.position();
}

void Navigation::walk_outside_crowd(NavAgent& a, float dt) {
    SceneObject& o = a.object();
    Vec3 pos = o.position();
    Vec3 to{a.destination_.x - pos.x, 0, a.destination_.z - pos.z};
    float left = to.length() - std::max(a.stopping_distance, kArrival);
    a.remaining_ = a.has_destination_ ? to.length() : 0;
    if (!a.has_destination_ || a.stopped_ || left <= 0) {
        a.velocity_ = {};
        return;
    }
    Vec3 dir = to * (1.0f / to.length());
    float step = std::min(left, a.speed * dt);
    a.velocity_ = dir * a.speed;
    o.set_position(pos + dir * step);
    a.last_written_ = o.position();
    o.set_rotation(rotate_towards(o.rotation(), Quat::look_rotation(dir), a.angular_speed * dt));
}

}  // namespace cs
