#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/lights.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace cs {

// ---- matrices ----

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fov_y_degrees * 0.5f * kDegToRad);
    Mat4 r;
    for (float& v : r.m) v = 0;
    r.m[0] = t / aspect;
    r.m[5] = t;
    // View space looks along +z: w = z, depth -1 at the near plane and 1 at the far one.
    r.m[10] = (f + n) / (f - n);
    r.m[11] = 1;
    r.m[14] = -2 * f * n / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vec3 Mat4::transform_point(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return {x / w, y / w, z / w};
}

void DrawList::clear() {
    DrawList fresh;
    *this = std::move(fresh);
}

namespace {

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// A small, stable hash for particle directions (the same particle keeps its path every frame).
float hash01(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

bool under_screen(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p->get_component<UiScreen>()) return true;
    return false;
}

void add_particles(const ParticleEffect& e, DrawList& out) {
    if (!e.active() || !e.is_playing() || e.rate <= 0) return;
    const SceneObject& o = e.object();
    Vec3 origin = o.position();
    int window = static_cast<int>(std::ceil(e.rate * e.lifetime)) + 1;
    for (int j = std::max(0, e.emitted - window); j < e.emitted; ++j) {
        float age = e.elapsed - static_cast<float>(j) / e.rate;
        if (age < 0 || age >= e.lifetime) continue;
        float t = age / e.lifetime;
        // Directions spread over the upper half, biased upwards.
        float yaw = hash01(o.serial(), static_cast<uint64_t>(j) * 2) * 2 * kPi;
        float up = 0.25f + 0.75f * hash01(o.serial(), static_cast<uint64_t>(j) * 2 + 1);
        float side = std::sqrt(std::max(0.0f, 1 - up * up));
        Vec3 dir{std::cos(yaw) * side, up, std::sin(yaw) * side};
        Billboard b;
        b.center = origin + dir * (e.speed * age);
        float s = e.size * (0.6f + 0.8f * t);
        b.size = {s, s};
        b.color = with_alpha(e.color, 1 - t);
        b.round = true;
        out.billboards.push_back(b);
    }
}

// A health bar over a unit: a dark back and a fill from the left, green when full to red.
void add_world_bar(const UiSlider& s, DrawList& out) {
    const SceneObject& o = s.object();
    Vec3 sc = o.lossy_scale();
    float w = 1.6f * std::fabs(sc.x), h = 0.22f * std::fabs(sc.y);
    Vec3 c = o.position();
    float f = s.normalized();
    out.billboards.push_back({c, {w + 0.08f, h + 0.08f}, {0.08f, 0.08f, 0.08f, 0.85f}, false});
    if (f <= 0) return;
    Vec3 fill_center = c + out.camera_right * (-w * 0.5f * (1 - f));
    Color col{std::min(1.0f, 2 * (1 - f)), std::min(1.0f, 2 * f), 0.15f, 1};
    // Drawn a hair towards the camera so it wins the depth test against its own back.
    Vec3 towards = (out.camera_position - c).normalized() * 0.02f;
    out.billboards.push_back({fill_center + towards, {w * f, h}, col, false});
}

}  // namespace

void collect_scene(const World& world, DrawList& out) {
    if (CameraView* cam = CameraView::main(world); cam && cam->active()) {
        const SceneObject& co = cam->object();
        Quat r = co.rotation();
        out.has_camera = true;
        out.camera_position = co.position();
        out.camera_right = r.right();
        out.camera_up = r.up();
        out.view = Mat4::rotation(r.inverse()) * Mat4::translation(-co.position());
        out.projection = Mat4::perspective(cam->field_of_view, cam->aspect(), cam->near_plane, cam->far_plane);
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
    for (MeshShape* m : world.find_all<MeshShape>()) {
        if (!m->enabled()) continue;
        const SceneObject& o = m->object();
        Mat4 object_m = Mat4::trs(o.position(), o.rotation(), o.lossy_scale());
        Mat4 local = Mat4::trs(m->offset, Quat::euler(m->rotation), m->size);
        out.meshes.push_back({m->kind(), object_m * local, m->color, m->lit});
    }
    for (ParticleEffect* e : world.find_all<ParticleEffect>()) add_particles(*e, out);
    for (UiSlider* s : world.find_all<UiSlider>())
        if (s->enabled() && !under_screen(s->object()) && !s->object().get_component<UiLayout>())
            add_world_bar(*s, out);
}

namespace {

int align_of(const std::string& a) { return a == "left" ? 0 : a == "right" ? 2 : 1; }

void quad(DrawList& out, Rect r, Color c) {
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    out.ui.push_back({UiItem::Kind::quad, r, c});
}

void frame(DrawList& out, Rect r, float w, Color c) {
    quad(out, {r.x, r.y, r.width, w}, c);
    quad(out, {r.x, r.y + r.height - w, r.width, w}, c);
    quad(out, {r.x, r.y + w, w, r.height - 2 * w}, c);
    quad(out, {r.x + r.width - w, r.y + w, w, r.height - 2 * w}, c);
}

void add_widgets(const SceneObject& o, DrawList& out) {
    if (!o.shown()) return;
    auto* layout = o.get_component<UiLayout>();
    if (layout && !o.get_component<UiScreen>()) {
        Rect r = layout->screen_rect();
        float alpha = ui_alpha(o);
        float k = ui_scale(o);
        auto* button = o.get_component<UiButton>();
        Color tint = button ? button->tint() : Color::white();
        auto* outline = o.get_component<UiOutline>();
        auto* image = o.get_component<UiImage>();
        auto* label = o.get_component<UiLabel>();
        auto* slider = o.get_component<UiSlider>();
        bool shows_box = (image && image->enabled()) || (button && !image) || (slider && slider->enabled());
        if (outline && outline->enabled() && shows_box) {
            Rect shifted{r.x + outline->distance.x * k, r.y + outline->distance.y * k, r.width, r.height};
            float w = std::max(1.0f, 2 * k);
            frame(out, {shifted.x - w, shifted.y - w, shifted.width + 2 * w, shifted.height + 2 * w}, w,
                  with_alpha(outline->color, alpha));
        }
        if (image && image->enabled()) {
            Color c = with_alpha(times(image->color, tint), alpha);
            quad(out, {r.x, r.y, r.width * image->fill_amount, r.height}, c);
            if (!image->sprite.empty() && !out.ui.empty() && out.ui.back().kind == UiItem::Kind::quad) {
                out.ui.back().sprite = image->sprite;
                out.ui.back().fill = image->fill_amount;
            }
        } else if (button) {
            quad(out, r, with_alpha(times({0.85f, 0.85f, 0.85f, 1}, tint), alpha));
        }
        if (slider && slider->enabled()) {
            quad(out, r, with_alpha({0.1f, 0.1f, 0.1f, 0.8f}, alpha));
            float f = slider->normalized();
            quad(out, {r.x, r.y, r.width * f, r.height}, with_alpha({0.25f, 0.8f, 0.3f, 1}, alpha));
        }
        if (label && label->enabled() && !label->text.empty()) {
            UiItem t{UiItem::Kind::text, r, with_alpha(label->color, alpha), label->text,
                     static_cast<float>(label->text_size) * k, align_of(label->align)};
            if (outline && outline->enabled() && !shows_box) {
                UiItem s = t;
                s.rect.x += outline->distance.x * k;
                s.rect.y += outline->distance.y * k;
                s.color = with_alpha(outline->color, alpha);
                out.ui.push_back(s);
            }
            out.ui.push_back(std::move(t));
        }
    }
    for (const SceneObject* c : o.children()) add_widgets(*c, out);
}

// A view of `size` points at one of the nine anchors of the screen.
Rect anchored(ScreenAnchor a, Vec2 size, Vec2 screen) {
    const int i = static_cast<int>(a);
    const float col = static_cast<float>(i % 3) * 0.5f, row = static_cast<float>(i / 3) * 0.5f;
    return {(screen.x - size.x) * col, (screen.y - size.y) * (1 - row), size.x, size.y};
}

// The local ad network's banner and rectangle views and its full-screen card, over the interface.
void add_ads(const World& world, float d, DrawList& out) {
    const auto* net = dynamic_cast<const LocalAdNetwork*>(world.find_service<AdMediation>());
    if (!net) return;
    const Vec2 screen = world.screen_size();
    const Color back{0.97f, 0.97f, 0.92f, 0.95f}, ink{0.2f, 0.2f, 0.25f, 1}, edge{0.45f, 0.45f, 0.5f, 1};
    for (const auto& v : net->shown_views()) {
        const bool banner = v.format == AdFormat::banner;
        Rect r = anchored(v.anchor, Vec2{banner ? 320.0f : 300.0f, banner ? 50.0f : 250.0f} * d, screen);
        quad(out, r, back);
        frame(out, r, 2 * d, edge);
        out.ui.push_back({UiItem::Kind::text, r, ink, banner ? "Ad: banner" : "Ad: rectangle", 16 * d, 1});
    }
    if (const auto& card = net->card()) {
        Rect all{0, 0, screen.x, screen.y};
        quad(out, all, {0.05f, 0.06f, 0.08f, 0.92f});
        Rect r{screen.x * 0.2f, screen.y * 0.2f, screen.x * 0.6f, screen.y * 0.6f};
        quad(out, r, back);
        frame(out, r, 3 * d, edge);
        std::string what = card->format == AdFormat::rewarded ? "Rewarded ad" : card->format == AdFormat::app_open ? "App-open ad" : "Ad";
        out.ui.push_back({UiItem::Kind::text, r, ink, what + "\ncloses in " + std::to_string(static_cast<int>(std::ceil(net->card_seconds_left()))) + " s",
                          28 * d, 1});
    }
}

}  // namespace

void collect_interface(const World& world, const FrameOptions& options, DrawList& out) {
    std::vector<UiScreen*> screens = world.find_all<UiScreen>();
    std::stable_sort(screens.begin(), screens.end(), [](UiScreen* a, UiScreen* b) { return a->order < b->order; });
    for (UiScreen* s : screens)
        if (s->enabled() && !(s->object().parent() && under_screen(*s->object().parent())))
            add_widgets(s->object(), out);

    float h = world.screen_size().y;
    float d = options.pixel_density > 0 ? options.pixel_density : 1;
    if (const Gui* gui = world.find_service<Gui>()) {
        for (const GuiCommand& c : gui->commands()) {
            Rect r = Gui::to_screen(c.rect, h);
            quad(out, r, c.style.color);
            if (c.style.border > 0) frame(out, r, c.style.border * d, c.style.border_color);
            if (!c.text.empty())
                out.ui.push_back({UiItem::Kind::text, r, c.style.text_tint, c.text,
                                  static_cast<float>(c.style.text_size) * d, align_of(c.style.align)});
        }
    }
    add_ads(world, d, out);
    if (const Input* in = world.find_service<Input>(); in && !in->cursor().image.empty()) {
        // A drawn pointer in place of the system arrow: a ringed dot at the hot spot.
        Vec2 p = in->pointer_position() - Vec2{in->cursor().hot_spot.x, -in->cursor().hot_spot.y} * d;
        float s = 22 * d;
        Rect r{p.x - s * 0.5f, p.y - s * 0.5f, s, s};
        frame(out, r, 3 * d, {0.05f, 0.05f, 0.05f, 0.9f});
        quad(out, {r.x + 3 * d, r.y + 3 * d, s - 6 * d, s - 6 * d}, {1, 0.85f, 0.2f, 0.35f});
        quad(out, {p.x - 2 * d, p.y - 2 * d, 4 * d, 4 * d}, {1, 1, 1, 1});
    }
}

}  // namespace cs
