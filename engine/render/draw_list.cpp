/*
 * Turns the world's components into the plain data one frame is drawn from. The scene pass reads
 * the camera first, then lights, meshes and camera-facing quads; the interface pass fills only the
 * screen items, so the two can run at different moments of a frame. Lights, meshes and object
 * transforms are appended to the list, so it has to be cleared before each scene pass or the last
 * frame's entries stay in it.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/interface_items.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"

namespace cs {

void DrawList::clear() {
    // Assigning a new list also brings back the defaults that collect_scene leaves alone when
    // there is no active camera or enabled sun.
    DrawList fresh;
    *this = std::move(fresh);
}

void collect_scene(const World& world, DrawList& out) {
    if (CameraView* cam = CameraView::main(world); cam && cam->active()) {
        const SceneObject& co = cam->object();
        Quat r = co.rotation();
        out.has_camera = true;
        out.camera_position = co.position();
        out.camera_right = r.right();
        out.camera_up = r.up();
        // Moves the world so the camera is at the origin, then undoes its turn; the right-hand
        // matrix applies first.
        out.view = Mat4::rotation(r.inverse()) * Mat4::translation(-co.position());
        out.projection = Mat4::perspective(cam->vertical_field_of_view(), cam->aspect(), cam->near_plane, cam->far_plane);
    }
    if (SunLight* sun = world.find_first<SunLight>(); sun && sun->enabled()) {
        out.sun_direction = sun->object().forward().normalized();
        float k = sun->intensity;
        out.sun_color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
    } else {
        // Only the colour is set here; the direction keeps whatever the list already held.
        out.sun_color = {0.6f, 0.6f, 0.6f, 1};
    }
    for (ConeLight* l : world.find_all<ConeLight>()) {
        // Disabled lights take no slot; enabled ones past the limit are dropped in find_all's
        // order, not by distance.
        if (!l->enabled() || out.cone_lights.size() >= kMaxConeLights) continue;
        const SceneObject& o = l->object();
        float k = l->intensity;
        // The cone angle is the full opening in degrees: 60 gives cos 30°, about 0.866.
        out.cone_lights.push_back({o.position(), o.forward().normalized(),
                                   std::cos(l->cone_angle * 0.5f * kDegToRad), l->range,
                                   {l->color.r * k, l->color.g * k, l->color.b * k, 1}});
    }
    // An object's shapes come one after another: its transform is worked out once for them all.
    const SceneObject* last = nullptr;
    Mat4 object_m;
    for (MeshShape* m : world.find_all<MeshShape>()) {
        if (!m->enabled()) continue;
        const SceneObject& o = m->object();
        if (&o != last) {
            object_m = Mat4::trs(o.position(), o.rotation(), o.lossy_scale());
            out.objects.push_back(object_m);
            last = &o;
        }
        const Quat turn = m->rotation == Vec3{} ? Quat{} : Quat::euler(m->rotation);
        Mat4 local = Mat4::trs(m->offset, turn, m->size);
        // The object pushed last is this shape's own, so two shapes on the first object both get
        // index 0.
        out.meshes.push_back({m->kind(), object_m * local, m->color, m->lit, static_cast<int>(out.objects.size()) - 1, local});
    }
    // Camera-facing quads, described by their components, layer by layer.
    SceneItems items;
    items.camera_position = out.camera_position;
    items.camera_right = out.camera_right;
    items.camera_up = out.camera_up;
    std::vector<SceneDrawable*> drawables = world.find_all<SceneDrawable>();
    // Stable, so drawables on the same layer keep the order find_all gave them.
    std::stable_sort(drawables.begin(), drawables.end(),
                     [](const SceneDrawable* a, const SceneDrawable* b) { return a->draw_layer() < b->draw_layer(); });
    for (const SceneDrawable* d : drawables) d->describe(items);
    out.billboards = std::move(items.billboards);
}

void collect_interface(const World& world, const FrameOptions& options, DrawList& out) {
    // A zero or negative density counts as 1.
    float d = options.pixel_density > 0 ? options.pixel_density : 1;
    ScreenItems items;
    describe_interface(world, d, items);
    // Services that show over the interface (the ad network) describe their own items.
    for (const auto& service : world.services())
        if (const auto* overlay = dynamic_cast<const ScreenOverlay*>(service.get()))
            overlay->describe_overlay(world.screen_size(), d, items);
    out.ui = std::move(items.items);
}

}  // namespace cs
