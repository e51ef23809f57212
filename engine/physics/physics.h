#pragma once
// Physics: collision volumes, bodies, trigger contacts and ray casts, as a world service.
//
// An object takes part in physics while it is shown and carries an enabled collision volume or
// physics body. All volumes of an object act together as one solid on the object's transform:
//  - without a PhysicsBody, or with a kinematic one, the solid follows the transform (it is read
//    before every fixed step), so objects moved by code or by navigation push dynamic bodies;
//  - with a dynamic PhysicsBody the simulation moves it and writes the object's world pose
//    after every fixed step. A pose set by code between steps moves the body there.
// An object whose volumes are all triggers has no contact response: it passes through others
// and reports the start of each touch to the behaviours on its own object
// (Behaviour::on_trigger_enter), once per object touched, between steps on the main thread.
// Touching is decided from the exact shapes (contact points), not bounding boxes.
//
// Ray casts hit solid volumes only and pass through triggers: triggers here are flying arrows
// and similar volumes, and a tap on the ground must find the ground even behind an arrow.

#include <limits>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

class btCollisionShape;
class btRigidBody;

namespace cs {

class Physics;

// ---- collision volumes ----

class CollisionVolume : public Component {
public:
    bool trigger = false;
    Vec3 center;  // offset from the object's position, in its local axes

    void on_enable() override;
    void on_disable() override;

protected:
    friend class Physics;
    // A new shape of the volume, without scale or offset; the caller owns it.
    virtual ::btCollisionShape* make_shape() const = 0;
    virtual bool infinite() const { return false; }
};

// A box of `size` (full extents along the object's axes).
class CollisionBox : public CollisionVolume {
public:
    Vec3 size = Vec3::one();
    std::string validate() const override;

protected:
    ::btCollisionShape* make_shape() const override;
};

class CollisionSphere : public CollisionVolume {
public:
    float radius = 0.5f;
    std::string validate() const override;

protected:
    ::btCollisionShape* make_shape() const override;
};

// A capsule along the object's up axis; `height` is the full height, caps included.
class CollisionCapsule : public CollisionVolume {
public:
    float radius = 0.5f;
    float height = 2;
    std::string validate() const override;

protected:
    ::btCollisionShape* make_shape() const override;
};

// An endless flat ground through the object's position (plus centre), facing its up axis.
// Always static: a body on the same object is ignored.
class CollisionGround : public CollisionVolume {
protected:
    ::btCollisionShape* make_shape() const override;
    bool infinite() const override { return true; }
};

// ---- bodies ----

// A body moved by the simulation (or, when kinematic, by its transform).
class PhysicsBody : public Component {
public:
    float mass = 1;
    bool use_gravity = true;
    bool kinematic = false;
    float drag = 0;  // linear damping, 0..1 per second

    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    void set_kinematic(bool k);
    // Pushes with `force` for one fixed step: the next step changes the velocity by
    // force * step / mass. Several calls before a step add up.
    void add_force(Vec3 force);

    void on_enable() override;
    void on_disable() override;
    std::string validate() const override;

private:
    friend class Physics;
    Vec3 velocity_;       // kept while there is no simulated body
    Vec3 pending_force_;  // forces added before the body joined the simulation
    ::btRigidBody* body_ = nullptr;  // set by the service while simulated
};

// ---- the service ----

struct RayHit {
    ObjectRef object;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics : public Service {
public:
    static constexpr float kGravity = -9.81f;

    explicit Physics(World& world);
    ~Physics() override;

    // The closest solid volume along the ray; false when none lies within max_distance.
    bool raycast(Vec3 origin, Vec3 direction, RayHit& hit,
                 float max_distance = std::numeric_limits<float>::infinity());
    bool raycast(const Ray& ray, RayHit& hit,
                 float max_distance = std::numeric_limits<float>::infinity()) {
        return raycast(ray.origin, ray.direction, hit, max_distance);
    }

    // How many objects take part in the simulation now.
    size_t object_count();

    void fixed_step(float dt) override;
    void object_removed(SceneObject& object) override;

    // Called by the components: the object's physics presence must be rebuilt.
    void mark_changed(SceneObject& object);
    // Called by the components: a solid that follows its object was given a velocity, which wakes
    // it in the simulation; from then on every step is simulated in full.
    void note_solid_woken();

    struct Impl;

private:
    World& world_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cs
