#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/ui/interface_items.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"

namespace cs {

void DrawList::clear() {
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
        out.view = Mat4::rotation(r.inverse()) * Mat4::translation(-co.position());
        out.projection = Mat4::perspective(cam->vertical_field_of_view(), cam->aspect(), cam->near_plane, cam->far_plane);
    }
    if (SunLight* sun = world.find_first<SunLight>(); sun && sun->enabled()) {
        out.sun_direction = sun->object().forward().normalized();
        float k = sun->intensity;
        out.sun_color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
    } else {
        out.sun_color = {0.6f, 0.6f, 0.6f, 1};
    }
    for (ConeLight* l : world.find_all<ConeLight>()) {
        if (!l->enabled() || out.cone_lights.size() >= kMaxConeLights) continue;
        const SceneObject& o = l->object();
        float k = l->intensity;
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
        out.meshes.push_back({m->kind(), object_m * local, m->color, m->lit, static_cast<int>(out.objects.size()) - 1, local});
    }
    // Camera-facing quads, described by their components, layer by layer.
    SceneItems items;
    items.camera_position = out.camera_position;
    items.camera_right = out.camera_right;
    items.camera_up = out.camera_up;
    std::vector<SceneDrawable*> drawables = world.find_all<SceneDrawable>();
    std::stable_sort(drawables.begin(), drawables.end(),
                     [](const SceneDrawable* a, const SceneDrawable* b) { return a->draw_layer() < b->draw_layer(); });
    for (const SceneDrawable* d : drawables) d->describe(items);
    out.billboards = std::move(items.billboards);
}

namespace {

// The local ad network's banner and rectangle views and its full-screen card, over the interface.
void describe_ads(const World& world, float d, ScreenItems& out) {
    const auto* net = dynamic_cast<const LocalAdNetwork*>(world.find_service<AdMediation>());
    if (!net) return;
    const Vec2 screen = world.screen_size();
    const Color back{0.97f, 0.97f, 0.92f, 0.95f}, ink{0.2f, 0.2f, 0.25f, 1}, edge{0.45f, 0.45f, 0.5f, 1};
    for (const auto& v : net->shown_views()) {
        const bool banner = v.format == AdFormat::banner;
        const Rect r = ad_view_rect(v.format, v.anchor, screen);
        const float k = r.height / (banner ? 50.0f : 250.0f);
        out.quad(r, back);
        out.frame(r, std::max(1.0f, 2 * k), edge);
        out.text(r, ink, banner ? "Ad: banner" : "Ad: rectangle", std::max(11.0f, 16 * k), TextAlign::center);
    }
    if (const auto& card = net->card()) {
        out.quad({0, 0, screen.x, screen.y}, {0.05f, 0.06f, 0.08f, 0.92f});
        Rect r{screen.x * 0.2f, screen.y * 0.2f, screen.x * 0.6f, screen.y * 0.6f};
        out.quad(r, back);
        out.frame(r, 3 * d, edge);
        const char* what = card->format == AdFormat::rewarded   ? "Rewarded ad"
                           : card->format == AdFormat::app_open ? "App-open ad"
                                                                : "Ad";
        const int left = static_cast<int>(std::ceil(net->card_seconds_left()));
        out.text(r, ink, std::string(what) + "\ncloses in " + std::to_string(left) + " s", 28 * d, TextAlign::center);
    }
}

}  // namespace

void collect_interface(const World& world, const FrameOptions& options, DrawList& out) {
    float d = options.pixel_density > 0 ? options.pixel_density : 1;
    ScreenItems items;
    describe_interface(world, d, items);
    describe_ads(world, d, items);
    out.ui = std::move(items.items);
}

}  // namespace cs
