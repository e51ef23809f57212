#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/filtered_broadphase.h"

namespace cs {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 cs_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat cs_quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// True when two poses differ too little to count as a move: positions within 1e-5 (the squared
// length is compared with 1e-10), rotations by the dot product of unit quaternions. The absolute
// value matters because q and -q are the same rotation; without it a mere sign flip would look
// like a move.
bool near_pose(Vec3 a, Vec3 b, Quat qa, Quat qb) {
    if ((a - b).length_squared() > 1e-10f) return false;
    float d = std::fabs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w);
    return d > 1 - 1e-7f;
}

}  // namespace

// ---- components ----

void CollisionVolume::on_enable() { world().service<Physics>().mark_changed(object()); }
// find_service() can come back null, so a volume can be disabled when there is no physics service
// left to tell.
void CollisionVolume::on_disable() {
    if (auto* p = world().find_service<Physics>()) p->mark_changed(object());
}

std::string CollisionBox::validate() const {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        return fmt::format("collision box size ({}, {}, {}) is negative", size.x, size.y, size.z);
    return {};
}
// btBoxShape takes half extents: a size of (2, 1, 4) becomes (1, 0.5, 2).
btCollisionShape* CollisionBox::make_shape() const { return new btBoxShape(bt(size * 0.5f)); }

std::string CollisionSphere::validate() const {
    if (radius < 0) return fmt::format("collision sphere radius {} is negative", radius);
    return {};
}
btCollisionShape* CollisionSphere::make_shape() const { return new btSphereShape(radius); }

std::string CollisionCapsule::validate() const {
    if (radius < 0) return fmt::format("collision capsule radius {} is negative", radius);
    if (height < 0) return fmt::format("collision capsule height {} is negative", height);
    return {};
}
// With radius 0.5 and height 2 the cylinder is 1 long. A height below twice the radius is clamped
// to a cylinder of 0, so radius 0.5 and height 0.8 give a ball 1 high, not 0.8.
btCollisionShape* CollisionCapsule::make_shape() const {
    // Bullet's height is the cylinder between the caps.
    return new btCapsuleShape(radius, std::max(0.0f, height - 2 * radius));
}

// The plane passes through the shape's own origin; rebuild() places it by the volume's centre as a
// child of the compound. A ground that is the object's only volume does not come through here.
btCollisionShape* CollisionGround::make_shape() const {
    return new btStaticPlaneShape(btVector3(0, 1, 0), 0);
}

Vec3 PhysicsBody::velocity() const { return body_ ? cs_vec(body_->getLinearVelocity()) : velocity_; }

void PhysicsBody::set_velocity(Vec3 v) {
    velocity_ = v;
    if (body_) {
        body_->setLinearVelocity(bt(v));
        body_->activate(true);
        if (body_->isStaticOrKinematicObject()) world().service<Physics>().note_solid_woken();
    }
}

// Whether a body is dynamic is fixed when rebuild() creates it, so a switch has to queue the
// object. An inactive component queues itself in on_enable() instead.
void PhysicsBody::set_kinematic(bool k) {
    if (k == kinematic) return;
    if (body_) velocity_ = cs_vec(body_->getLinearVelocity());
    kinematic = k;
    if (k) velocity_ = {};
    if (active()) world().service<Physics>().mark_changed(object());
}

// Bullet clears applied forces after a step, so a force given to a live body acts once. Without a
// body it is summed in pending_force_ and handed over by rebuild().
void PhysicsBody::add_force(Vec3 force) {
    if (body_ && !kinematic) {
        body_->applyCentralForce(bt(force));
        body_->activate(true);
    } else {
        pending_force_ += force;
    }
}

void PhysicsBody::on_enable() { world().service<Physics>().mark_changed(object()); }
void PhysicsBody::on_disable() {
    if (auto* p = world().find_service<Physics>()) p->mark_changed(object());
}

std::string PhysicsBody::validate() const {
    // Written as !(mass > 0) so that NaN is refused too. A kinematic body may have mass 0, since
    // rebuild() gives it no mass anyway.
    if (!kinematic && !(mass > 0)) return fmt::format("physics body mass {} is not above 0", mass);
    if (mass < 0) return fmt::format("physics body mass {} is negative", mass);
    if (drag < 0) return fmt::format("physics body drag {} is negative", drag);
    return {};
}

// ---- the service ----

struct Physics::Impl {
    struct Entry {
        ObjectRef object;
        SceneObject* live = nullptr;  // the object itself: an entry goes before its object does
        size_t listed = 0;            // where `followers` or `movers` holds it
        size_t trigger_listed = 0;    // where `with_triggers` holds it, when it has a trigger
        std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the children, then the compound
        btCollisionShape* shape = nullptr;
        std::vector<bool> child_trigger;
        std::unique_ptr<btRigidBody> body;
        PhysicsBody* physics_body = nullptr;
        bool dynamic = false;
        bool any_trigger = false;
        bool all_trigger = false;
        bool no_volumes = false;  // a body alone: it moves but touches and stops nothing
        Vec3 scale;
        Vec3 last_position;
        Quat last_rotation;
        std::vector<ObjectRef> touching;  // objects a trigger of this object touched last step

        // Whether the volume Bullet reports by child index is a trigger. A shape that is not a
        // compound has no child index and reports -1, which is read as child 0. A body without
        // volumes has an empty list and gives false.
        bool trigger_child(int index) const {
            if (index < 0) index = 0;
            return index < static_cast<int>(child_trigger.size()) && child_trigger[static_cast<size_t>(index)];
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    FilteredBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    std::unordered_map<const SceneObject*, std::unique_ptr<Entry>> entries;
    // The same entries in a fixed order (the order they came in, a leaver's place taken by the
    // last): the solids that follow their objects, with the pose each was last set to, and the
    // dynamic bodies. Each step looks at every follower's object, so they lie side by side.
    struct Follower {
        SceneObject* object;
        Entry* entry;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Follower> followers;
    std::vector<Entry*> movers;
    std::vector<Entry*> with_triggers;
    std::vector<ObjectRef> changed;
    bool aabbs_stale = true;
    bool solid_woken = false;  // some solid that follows its object may be awake
    uint64_t scales_seen = ~uint64_t{0};  // the world's scale version at the last look  // a pose changed since the bounding boxes were last brought up to date

    Impl() {
        dynamics.setGravity(btVector3(0, kGravity, 0));
        // Bullet brings up to date the boxes of awake bodies only. Solids that follow their
        // objects are left asleep (Bullet has nothing to simulate for them: they push with no
        // velocity of their own) and their boxes are brought up to date here, when they moved.
        dynamics.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& [o, e] : entries) remove(*e);
        entries.clear();
    }

    void unlist(Entry& e) {
        if (e.dynamic) {
            movers[e.listed] = movers.back();
            movers[e.listed]->listed = e.listed;
            movers.pop_back();
        } else {
            followers[e.listed] = followers.back();
            followers[e.listed].entry->listed = e.listed;
            followers.pop_back();
        }
        if (e.any_trigger) {
            with_triggers[e.trigger_listed] = with_triggers.back();
            with_triggers[e.trigger_listed]->trigger_listed = e.trigger_listed;
            with_triggers.pop_back();
        }
    }

    void remove(Entry& e) {
        unlist(e);
        if (e.body) dynamics.removeRigidBody(e.body.get());
        if (e.physics_body) {
            if (e.dynamic && e.body) e.physics_body->velocity_ = cs_vec(e.body->getLinearVelocity());
            e.physics_body->body_ = nullptr;
        }
    }

    static Entry* entry_of(const btCollisionObject* o) {
        return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr;
    }

    // Puts the body at the object's pose and remembers that pose, so read_poses() does not take it
    // for a new move. Setting the interpolation transform too stops Bullet from seeing a jump
    // between the two as motion.
    void set_pose(Entry& e, const SceneObject& o) {
        aabbs_stale = true;
        btTransform t(bt(o.rotation()), bt(o.position()));
        e.body->setWorldTransform(t);
        e.body->setInterpolationWorldTransform(t);
        if (e.body->getMotionState()) e.body->getMotionState()->setWorldTransform(t);
        e.last_position = o.position();
        e.last_rotation = o.rotation();
    }

    void rebuild(SceneObject& o) {
        std::vector<ObjectRef> touching;
        if (auto it = entries.find(&o); it != entries.end()) {
            touching = std::move(it->second->touching);
            remove(*it->second);
            entries.erase(it);
        }
        std::vector<CollisionVolume*> volumes;
        for (auto* v : o.get_components<CollisionVolume>())
            if (v->active()) volumes.push_back(v);
        PhysicsBody* pb = o.get_component<PhysicsBody>();
        if (pb && !pb->active()) pb = nullptr;
        if (volumes.empty() && !pb) return;

        auto e = std::make_unique<Entry>();
        e->object = o.ref();
        e->live = &o;
        e->touching = std::move(touching);
        e->physics_body = pb;
        e->scale = o.lossy_scale();
        bool infinite = false;
        e->all_trigger = true;
        for (auto* v : volumes) {
            infinite = infinite || v->infinite();
            e->any_trigger = e->any_trigger || v->trigger;
            e->all_trigger = e->all_trigger && v->trigger;
            e->child_trigger.push_back(v->trigger);
        }
        if (volumes.size() == 1 && volumes[0]->infinite()) {
            // A lone ground stays a plain plane; its offset moves it along its normal.
            e->shapes.emplace_back(new btStaticPlaneShape(btVector3(0, 1, 0), volumes[0]->center.y));
        } else if (volumes.empty()) {
            // A body without volumes still moves; it touches nothing.
            e->shapes.emplace_back(new btSphereShape(0.01f));
            e->no_volumes = true;
        } else {
            auto* compound = new btCompoundShape(true, static_cast<int>(volumes.size()));
            for (auto* v : volumes) {
                e->shapes.emplace_back(v->make_shape());
                btTransform local(btQuaternion::getIdentity(), bt(v->center));
                compound->addChildShape(local, e->shapes.back().get());
            }
            if (!infinite) compound->setLocalScaling(bt(e->scale));
            e->shapes.emplace_back(compound);
        }
        e->shape = e->shapes.back().get();

        e->dynamic = pb && !pb->kinematic && !infinite;
        float mass = e->dynamic ? pb->mass : 0;
        btVector3 inertia(0, 0, 0);
        if (e->dynamic) e->shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e->shape, inertia);
        e->body = std::make_unique<btRigidBody>(info);
        btRigidBody* body = e->body.get();
        body->setUserPointer(e.get());
        int flags = body->getCollisionFlags();
        // Follows its transform: moved by code, by navigation or by a parent. Without mass it
        // counts as static to Bullet, which puts it to sleep on adding it.
        if (!e->dynamic && !infinite) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (e->all_trigger || volumes.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body->setCollisionFlags(flags);
        set_pose(*e, o);
        if (e->dynamic) {
            if (!pb->use_gravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setDamping(std::clamp(pb->drag, 0.0f, 1.0f), 0);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        dynamics.addRigidBody(body);
        if (e->dynamic) {
            if (!pb->use_gravity) body->setGravity(btVector3(0, 0, 0));
            body->setLinearVelocity(bt(pb->velocity_));
            body->applyCentralForce(bt(pb->pending_force_));
        }
        if (pb) {
            pb->pending_force_ = {};
            pb->body_ = body;
        }
        if (e->dynamic) {
            e->listed = movers.size();
            movers.push_back(e.get());
        } else {
            e->listed = followers.size();
            followers.push_back({&o, e.get(), e->last_position, e->last_rotation});
        }
        if (e->any_trigger) {
            e->trigger_listed = with_triggers.size();
            with_triggers.push_back(e.get());
        }
        entries[&o] = std::move(e);
    }

    void apply_changes(uint64_t scale_version) {
        // Solids take their objects' scales; these are looked at again after any scale change.
        if (scale_version != scales_seen) {
            scales_seen = scale_version;
            for (auto& [o, e] : entries) {
                SceneObject* obj = e->object.get();
                if (obj && (obj->lossy_scale() - e->scale).length_squared() > 1e-10f) changed.push_back(e->object);
            }
        }
        auto list = std::move(changed);
        changed.clear();
        // Bodies are rebuilt (taken out of the physics world and put back) in creation order, not
        // in the address order of the scan above: the order of the physics world's bodies decides
        // the order of its contacts and hits, and a battle must play the same in every run.
        std::stable_sort(list.begin(), list.end(), [](const ObjectRef& a, const ObjectRef& b) {
            const SceneObject *x = a.get(), *y = b.get();
            return x && (!y || x->serial() < y->serial());
        });
        std::vector<const SceneObject*> done;
        for (auto& r : list) {
            SceneObject* o = r.get();
            if (!o || std::find(done.begin(), done.end(), o) != done.end()) continue;
            done.push_back(o);
            rebuild(*o);
        }
    }

    // Moves solids that follow their transforms (with their boxes), and dynamic bodies that code
    // moved.
    void read_poses(bool followers_only) {
        for (Follower& f : followers) {
            const SceneObject& o = *f.object;
            if (near_pose(o.position(), f.position, o.rotation(), f.rotation)) continue;
            Entry& e = *f.entry;
            set_pose(e, o);
            f.position = e.last_position;
            f.rotation = e.last_rotation;
            dynamics.updateSingleAabb(e.body.get());
        }
        if (followers_only) return;
        for (Entry* e : movers) {
            const SceneObject& o = *e->live;
            if (!near_pose(o.position(), e->last_position, o.rotation(), e->last_rotation)) {
                set_pose(*e, o);
                e->body->activate(true);
            }
        }
    }

    // Whether any dynamic body took part (and may have moved).
    bool write_poses() {
        for (Entry* e : movers) {
            SceneObject* o = e->live;
            const btTransform& t = e->body->getWorldTransform();
            o->set_position(cs_vec(t.getOrigin()));
            o->set_rotation(cs_quat(t.getRotation()));
            e->last_position = o->position();
            e->last_rotation = o->rotation();
        }
        return !movers.empty();
    }

    // Collects, without duplicates, the entries in contact with a trigger volume of `self`. Solid
    // volumes of the same object do not count, hence the check by child index.
    struct Touches : btCollisionWorld::ContactResultCallback {
        const Entry* self;
        std::vector<const Entry*> others;
        explicit Touches(const Entry* s) : self(s) {}
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index_a,
                                 const btCollisionObjectWrapper* b, int, int index_b) override {
            if (cp.getDistance() > 1e-4f) return 0;  // near, not touching
            const Entry* ea = entry_of(a->getCollisionObject());
            const Entry* eb = entry_of(b->getCollisionObject());
            // Bullet may pass the two objects in either order, so the side belonging to `self` has
            // to be found before its child index is read.
            bool self_is_a = ea == self;
            if (!self->trigger_child(self_is_a ? index_a : index_b)) return 0;
            const Entry* other = self_is_a ? eb : ea;
            if (other && other != self && !other->no_volumes && std::find(others.begin(), others.end(), other) == others.end())
                others.push_back(other);
            return 0;
        }
    };

    // Trigger contact starts of this step, as (trigger object, other object).
    std::vector<std::pair<ObjectRef, ObjectRef>> find_trigger_starts() {
        std::vector<std::pair<ObjectRef, ObjectRef>> starts;
        for (Entry* e : with_triggers) {
            Touches cb(e);
            dynamics.contactTest(e->body.get(), cb);
            std::vector<ObjectRef> now;
            for (const Entry* other : cb.others) {
                if (!other->object.exists() || other->object == e->object) continue;
                now.push_back(other->object);
                if (std::find(e->touching.begin(), e->touching.end(), other->object) == e->touching.end())
                    starts.emplace_back(e->object, other->object);
            }
            e->touching = std::move(now);
        }
        // The contacts go out in creation order, whatever the order of the entries, so that a
        // battle plays the same whatever ran before it.
        std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first->serial(), a.second->serial()) < std::pair(b.first->serial(), b.second->serial());
        });
        return starts;
    }
};

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::mark_changed(SceneObject& object) { impl_->changed.push_back(object.ref()); }

void Physics::note_solid_woken() { impl_->solid_woken = true; }

// Drops the entry at once rather than queuing it, because the map is keyed by the object's
// address. The PhysicsBody must still be alive here, as remove() writes to it.
void Physics::object_removed(SceneObject& object) {
    auto it = impl_->entries.find(&object);
    if (it == impl_->entries.end()) return;
    impl_->remove(*it->second);
    impl_->entries.erase(it);
}

size_t Physics::object_count() {
    impl_->apply_changes(world_.scale_version());
    return impl_->entries.size();
}

void Physics::fixed_step(float dt) {
    impl_->apply_changes(world_.scale_version());
    // Without dynamic bodies and triggers nothing can meet the solids in this step: they are
    // brought to their objects' poses when something asks (a ray, or a step that has some).
    const bool meeting = !impl_->movers.empty() || !impl_->with_triggers.empty();
    if (meeting) impl_->read_poses(false);
    if (meeting || impl_->solid_woken) {
        // One simulation step of exactly dt, so a force acts for exactly one step.
        impl_->dynamics.stepSimulation(dt, 0, dt);
    } else {
        // Every body is a solid that sleeps (the simulation puts those without mass to sleep as
        // they come) and no two of them can pair, so a step would simulate nothing: it would
        // still walk every body several times over, which at thousands of units is most of its
        // cost. Only the broadphase's upkeep of its trees is done, as the step would do it, so
        // that later rays and pairs search the same trees in the same order.
        impl_->broadphase.calculateOverlappingPairs(&impl_->dispatcher);
    }
    // The step moved dynamic bodies only; without any, the boxes it began with still hold.
    if (impl_->write_poses()) impl_->dynamics.updateAabbs();
    impl_->aabbs_stale = false;
    auto starts = impl_->find_trigger_starts();
    for (auto& [trigger, other] : starts) {
        SceneObject* t = trigger.get();
        if (!t || !t->shown()) continue;
        std::vector<Behaviour*> behaviours;
        for (auto& c : t->components())
            if (auto* b = c->as_behaviour(); b && b->active()) behaviours.push_back(b);
        for (Behaviour* b : behaviours) {
            SceneObject* o = other.get();
            if (!trigger.exists() || !o) break;
            b->on_trigger_enter(*o);
        }
    }
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RayHit& hit, float max_distance) {
    impl_->apply_changes(world_.scale_version());
    impl_->read_poses(true);
    // Boxes of unmoved objects come out the same: only a changed pose needs the update.
    if (impl_->aabbs_stale) {
        impl_->dynamics.updateAabbs();
        impl_->aabbs_stale = false;
    }
    Vec3 dir = direction.normalized();
    if (dir.length_squared() == 0) return false;
    // "Unlimited" is far beyond any scene.
    float length = std::isfinite(max_distance) ? max_distance : 1e6f;
    // Zero and negative distances hit nothing.
    if (!(length > 0)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * length);

    struct SolidOnly : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            const Impl::Entry* e = Impl::entry_of(r.m_collisionObject);
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
            // Returning the current closest fraction leaves the ray's length unchanged, so a solid
            // behind a trigger can still be hit. The base class shortens the ray only for accepted
            // hits.
            if (!e || e->no_volumes || e->trigger_child(child)) return m_closestHitFraction;
            return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        }
    } cb(from, to);
    impl_->dynamics.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const Impl::Entry* e = Impl::entry_of(cb.m_collisionObject);
    if (!e || !e->object.exists()) return false;
    hit.object = e->object;
    hit.point = cs_vec(cb.m_hitPointWorld);
    hit.normal = cs_vec(cb.m_hitNormalWorld.normalized());
    // The fraction is relative to the cast length: 0.25 of a 50 unit ray is a distance of 12.5.
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

}  // namespace cs
