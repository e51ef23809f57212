#include "engine/ui/layout.h"

#include <cmath>

#include "engine/core/world.h"

namespace cs {

namespace {

Rect screen_of(const World& w) {
    Vec2 s = w.screen_size();
    return {0, 0, s.x, s.y};
}

// The rectangle children of `o` are laid out in.
Rect content_rect(const SceneObject& o) {
    if (o.get_component<UiScreen>()) return screen_of(o.world());
    if (auto* l = o.get_component<UiLayout>()) return l->screen_rect();
    return o.parent() ? content_rect(*o.parent()) : screen_of(o.world());
}

}  // namespace

float UiScreen::scale_factor() const {
    if (reference_size.x <= 0 || reference_size.y <= 0) return 1;
    Vec2 s = world().screen_size();
    double wr = s.x / reference_size.x, hr = s.y / reference_size.y;
    if (match <= 0) return static_cast<float>(wr);
    if (match >= 1) return static_cast<float>(hr);
    return static_cast<float>(std::pow(wr, 1.0 - match) * std::pow(hr, static_cast<double>(match)));
}

std::string UiScreen::validate() const {
    if (reference_size.x < 0 || reference_size.y < 0) return "referenceSize must not be negative";
    if (match < 0 || match > 1) return "match must be between 0 and 1";
    return {};
}

float ui_scale(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* s = o->get_component<UiScreen>()) return s->scale_factor();
    return 1;
}

Rect UiLayout::screen_rect() const {
    const SceneObject& o = object();
    if (o.get_component<UiScreen>()) return screen_of(o.world());
    Rect p = o.parent() ? content_rect(*o.parent()) : screen_of(o.world());
    float k = ui_scale(o);
    float x0 = p.x + p.width * anchor_min.x, x1 = p.x + p.width * anchor_max.x;
    float y0 = p.y + p.height * anchor_min.y, y1 = p.y + p.height * anchor_max.y;
    float w = (x1 - x0) + size.x * k, h = (y1 - y0) + size.y * k;
    float px = x0 + (x1 - x0) * pivot.x + offset.x * k;
    float py = y0 + (y1 - y0) * pivot.y + offset.y * k;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

std::string UiLayout::validate() const {
    auto unit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!unit(anchor_min) || !unit(anchor_max)) return "anchors must lie between 0 and 1";
    if (anchor_min.x > anchor_max.x || anchor_min.y > anchor_max.y) return "anchorMin must not exceed anchorMax";
    return {};
}

}  // namespace cs
