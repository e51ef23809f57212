/*
 * Makes the volume types and the physics body known to the global type registry, tying option
 * names to the fields they set. The volumes share one helper for their common options and then
 * chain their own.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/type_registry.h"
#include "engine/physics/physics.h"

namespace cs {

namespace {
// Returns the builder so callers can go on adding options. The `template` keyword is required
// because the builder's type depends on T.
template <class T>
TypeBuilder<T> volume(const std::string& name) {
    return TypeRegistry::global()
        .add<T>(name)
        .template option<bool>("trigger", &T::trigger)
        .template option<Vec3>("center", &T::center);
}
}  // namespace

void register_physics_types() {
    volume<CollisionBox>("CollisionBox").option("size", &CollisionBox::size);
    volume<CollisionSphere>("CollisionSphere").option("radius", &CollisionSphere::radius);
    volume<CollisionCapsule>("CollisionCapsule")
        .option("radius", &CollisionCapsule::radius)
        .option("height", &CollisionCapsule::height);
    volume<CollisionGround>("CollisionGround");
    TypeRegistry::global()
        .add<PhysicsBody>("PhysicsBody")
        .option("mass", &PhysicsBody::mass)
        .option("useGravity", &PhysicsBody::use_gravity)
        .option("kinematic", &PhysicsBody::kinematic)
        .option("drag", &PhysicsBody::drag);
}

}  // namespace cs
