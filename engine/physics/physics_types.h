#pragma once

namespace cs {
// Registers the collision volumes and the physics body.
void register_physics_types();
}
