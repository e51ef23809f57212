#pragma once
// Picking: the ray from the scene's main camera through a screen point, cast into physics. It
// joins the view (cameras) and physics (ray casts) so that neither knows the other.

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace cs {

class World;

// The ray from the main camera through the screen point; false without a main camera.
bool screen_point_ray(const World& world, Vec2 screen_point, Ray& ray);

// The closest solid volume under the screen point, unlimited length. False (and no message)
// without a main camera or when nothing is hit.
bool raycast_from_screen(World& world, Vec2 screen_point, RayHit& hit);

}  // namespace cs
