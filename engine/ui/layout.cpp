#include "engine/ui/layout.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"

namespace cs {

namespace {

Rect screen_of(const World& w) {
    Vec2 s = w.screen_size();
    return {0, 0, s.x, s.y};
}

// A layout's rectangle on the screen, laid out in `p` at the screen's scale `k`.
Rect place(const UiLayout& l, Rect p, float k) {
    float x0 = p.x + p.width * l.anchor_low.x, x1 = p.x + p.width * l.anchor_high.x;
    float y0 = p.y + p.height * l.anchor_low.y, y1 = p.y + p.height * l.anchor_high.y;
    float w = (x1 - x0) + l.size.x * k, h = (y1 - y0) + l.size.y * k;
    float px = x0 + (x1 - x0) * l.pivot.x + l.offset.x * k;
    float py = y0 + (y1 - y0) * l.pivot.y + l.offset.y * k;
    return {px - w * l.pivot.x, py - h * l.pivot.y, w, h};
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
    // Each layout is placed in the rectangle of the nearest layout above it (the screen at a
    // UiScreen or a root): up to there, then down again, without recursion. The layouts on the
    // way all take the scale of that screen.
    std::vector<const UiLayout*> chain;
    const SceneObject* o = &object();
    Rect r = screen_of(o->world());
    const UiScreen* screen = nullptr;
    for (; o && !(screen = o->get_component<UiScreen>()); o = o->parent())
        if (auto* l = o->get_component<UiLayout>()) chain.push_back(l);
    const float k = screen ? screen->scale_factor() : 1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = place(**it, r, k);
    return r;
}

std::string UiLayout::validate() const {
    auto unit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!unit(anchor_low) || !unit(anchor_high)) return "anchors must lie between 0 and 1";
    if (anchor_low.x > anchor_high.x || anchor_low.y > anchor_high.y) return "anchorLow must not exceed anchorHigh";
    return {};
}

}  // namespace cs
