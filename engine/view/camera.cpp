#include "engine/view/camera.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

namespace {
// A widened view stops short of a half turn, where the projection breaks down.
constexpr float kMaxFieldOfView = 170;
}  // namespace

float CameraView::aspect() const {
    Vec2 s = world().screen_size();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

float CameraView::vertical_field_of_view() const {
    float a = aspect();
    if (!(fit_aspect > 0) || a >= fit_aspect) return field_of_view;
    // tan(horizontal / 2): as at `fit_aspect`, down to the floor; below it narrowing with the
    // screen (the vertical view held), down to the narrowest ratio; below that held again.
    float across = std::tan(field_of_view * 0.5f * kDegToRad) * fit_aspect;
    if (fit_aspect_floor > 0) {
        const float floor = std::min(fit_aspect_floor, fit_aspect);
        if (a < floor) across *= std::max(a, std::min(fit_aspect_narrowest, floor)) / floor;
    }
    return std::min(2 * std::atan(across / a) / kDegToRad, kMaxFieldOfView);
}

Vec3 CameraView::world_to_screen(Vec3 world_point) const {
    const SceneObject& o = object();
    Vec3 local = o.rotation().inverse().rotate(world_point - o.position());
    float t = std::tan(vertical_field_of_view() * 0.5f * kDegToRad);
    Vec2 size = world().screen_size();
    // A point in the camera's own plane has no projection; keep the result finite.
    float depth = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    // Dividing by depth * t puts the view's edges at -1 and 1, which the return line maps to 0 and
    // the screen size.
    float nx = local.x / (depth * t * aspect());
    float ny = local.y / (depth * t);
    return {(nx + 1) * 0.5f * size.x, (ny + 1) * 0.5f * size.y, local.z};
}

Ray CameraView::screen_point_to_ray(Vec2 p) const {
    const SceneObject& o = object();
    Vec2 size = world().screen_size();
    float t = std::tan(vertical_field_of_view() * 0.5f * kDegToRad);
    float nx = size.x > 0 ? p.x / size.x * 2 - 1 : 0;
    float ny = size.y > 0 ? p.y / size.y * 2 - 1 : 0;
    // With z at 1, scaling by near_plane lands exactly on the near plane, so this must happen
    // before normalizing.
    Vec3 local{nx * t * aspect(), ny * t, 1};
    Quat r = o.rotation();
    Ray ray;
    ray.origin = o.position() + r.rotate(local * near_plane);
    ray.direction = r.rotate(local).normalized();
    return ray;
}

CameraView* CameraView::main(const World& world) {
    SceneObject* o = world.main_camera().get();
    return o ? o->get_component<CameraView>() : nullptr;
}

std::string CameraView::validate() const {
    if (!(field_of_view > 0 && field_of_view < 180))
        return fmt::format("camera field of view {} is not between 0 and 180 degrees", field_of_view);
    if (!(near_plane > 0)) return fmt::format("camera near plane {} is not above 0", near_plane);
    if (!(far_plane > near_plane))
        return fmt::format("camera far plane {} is not beyond the near plane {}", far_plane, near_plane);
    if (fit_aspect < 0) return fmt::format("camera fit aspect {} is below 0", fit_aspect);
    if (fit_aspect_floor < 0) return fmt::format("camera fit aspect floor {} is below 0", fit_aspect_floor);
    if (fit_aspect_narrowest < 0) return fmt::format("camera narrowest fit aspect {} is below 0", fit_aspect_narrowest);
    return {};
}

}  // namespace cs
