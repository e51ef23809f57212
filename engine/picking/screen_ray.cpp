/*
 * Turns a screen point into a ray through the main camera and casts it into the world's physics
 * service, giving up early when there is no main camera.
 */
#include "engine/picking/screen_ray.h"

#include "engine/core/world.h"
#include "engine/view/camera.h"

namespace cs {

bool screen_point_ray(const World& world, Vec2 screen_point, Ray& ray) {
    CameraView* camera = CameraView::main(world);
    if (!camera) return false;
    ray = camera->screen_point_to_ray(screen_point);
    return true;
}

bool raycast_from_screen(World& world, Vec2 screen_point, RayHit& hit) {
    Ray ray;
    if (!screen_point_ray(world, screen_point, ray)) return false;
    return world.service<Physics>().raycast(ray, hit);
}

}  // namespace cs
