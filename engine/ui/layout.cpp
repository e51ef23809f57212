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
    if (height_weight <= 0) return static_cast<float>(wr);
    if (height_weight >= 1) return static_cast<float>(hr);
    return static_cast<float>(std::pow(wr, 1.0 - height_weight) * std::pow(hr, static_cast<double>(height_weight)));
}

std::string UiScreen::validate() const {
    if (reference_size.x < 0 || reference_size.y < 0) return "referenceSize must not be negative";
    if (height_weight < 0 || height_weight > 1) return "heightWeight must be between 0 and 1";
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
    float x0 = p.x + p.width * anchor_low.x, x1 = p.x + p.width * anchor_high.x;
    float y0 = p.y + p.height * anchor_low.y, y1 = p.y + p.height * anchor_high.y;
    float w = (x1 - x0) + size.x * k, h = (y1 - y0) + size.y * k;
    float px = x0 + (x1 - x0) * pivot.x + offset.x * k;
    float py = y0 + (y1 - y0) * pivot.y + offset.y * k;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

std::string UiLayout::validate() const {
    auto unit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!unit(anchor_low) || !unit(anchor_high)) return "anchors must lie between 0 and 1";
    if (anchor_low.x > anchor_high.x || anchor_low.y > anchor_high.y) return "anchorLow must not exceed anchorHigh";
    return {};
}

}  // namespace cs
