/*
 * Turns anchor, pivot, size and offset data into screen rectangles in pixels.
 * UiLayout::screen_rect() climbs to the nearest UiScreen or the root, then places the layouts it
 * met from the top down, feeding the rectangle of one into the next. UiLayout::placement() first
 * swaps in the values for the current screen shape, and UiScreen::scale_factor() gives one scale
 * for the whole chain. Rectangles are computed from the current screen size on request, so a
 * resize needs no notification.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"

namespace cs {

namespace {

Rect screen_of(const World& w) {
    Vec2 s = w.screen_size();
    return {0, 0, s.x, s.y};
}

// A layout's rectangle on the screen, placed by `l` in `p` at the screen's scale `k`.
Rect place(const UiPlacement& l, Rect p, float k) {
    // Example: parent {0, 0, 800, 600}, both anchors and the pivot at (1, 1), size (200, 50),
    // offset (-10, -10), k = 2. The anchor region is the point (800, 600), the size becomes 400 by
    // 100, the pivot lands on (780, 580), and the result is {380, 480, 400, 100}.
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
    // For a reference of 800x600 on a 200x600 screen the ratios are 0.25 and 1, and weight 0.5
    // gives their geometric mean, 0.5. A minimum width of 500 then lowers that to 200 / 500 = 0.4.
    double k = height_weight <= 0   ? wr
               : height_weight >= 1 ? hr
                                    : std::pow(wr, 1.0 - height_weight) * std::pow(hr, static_cast<double>(height_weight));
    if (minimum_size.x > 0) k = std::min(k, s.x / static_cast<double>(minimum_size.x));
    if (minimum_size.y > 0) k = std::min(k, s.y / static_cast<double>(minimum_size.y));
    return static_cast<float>(k);
}

std::string UiScreen::validate() const {
    if (reference_size.x < 0 || reference_size.y < 0) return "referenceSize must not be negative";
    if (height_weight < 0 || height_weight > 1) return "heightWeight must be between 0 and 1";
    if (minimum_size.x < 0 || minimum_size.y < 0) return "minimumSize must not be negative";
    return {};
}

float ui_scale(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* s = o->get_component<UiScreen>()) return s->scale_factor();
    return 1;
}

float screen_aspect(const World& world) {
    Vec2 s = world.screen_size();
    return s.x > 0 && s.y > 0 ? s.x / s.y : 1;
}

UiPlacement UiLayout::placement(float aspect) const {
    UiPlacement p{anchor_low, anchor_high, pivot, size, offset};
    for (const UiAspectLayout& a : aspects) {
        if (!a.holds(aspect)) continue;
        if (a.anchor_low) p.anchor_low = *a.anchor_low;
        if (a.anchor_high) p.anchor_high = *a.anchor_high;
        if (a.pivot) p.pivot = *a.pivot;
        if (a.size) p.size = *a.size;
        if (a.offset) p.offset = *a.offset;
        break;
    }
    return p;
}

Rect UiLayout::screen_rect() const {
    // Each layout is placed in the rectangle of the nearest layout above it (the screen at a
    // UiScreen or a root): up to there, then down again, without recursion. The layouts on the
    // way all take the scale of that screen.
    std::vector<const UiLayout*> chain;
    const SceneObject* o = &object();
    Rect r = screen_of(o->world());
    const UiScreen* screen = nullptr;
    // The loop stops before looking at a layout on the UiScreen's own object, so such a layout is
    // not in the chain and its screen_rect() is the full screen.
    for (; o && !(screen = o->get_component<UiScreen>()); o = o->parent())
        if (auto* l = o->get_component<UiLayout>()) chain.push_back(l);
    const float k = screen ? screen->scale_factor() : 1;
    const float aspect = screen_aspect(object().world());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = place((*it)->placement(aspect), r, k);
    return r;
}

namespace {
std::string check_anchors(Vec2 low, Vec2 high) {
    auto unit = [](Vec2 v) { return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1; };
    if (!unit(low) || !unit(high)) return "anchors must lie between 0 and 1";
    if (low.x > high.x || low.y > high.y) return "anchorLow must not exceed anchorHigh";
    return {};
}
}  // namespace

std::string UiLayout::validate() const {
    if (std::string e = check_anchors(anchor_low, anchor_high); !e.empty()) return e;
    for (size_t i = 0; i < aspects.size(); ++i) {
        const UiAspectLayout& a = aspects[i];
        std::string where = "aspects[" + std::to_string(i) + "]: ";
        // Written as negated comparisons so that a NaN bound is refused too.
        if (!(a.min_aspect >= 0) || !(a.max_aspect > a.min_aspect)) return where + "needs 0 <= minAspect < maxAspect";
        // Anchors are checked as they come out for that range, the unnamed ones being the layout's own.
        if (std::string e = check_anchors(a.anchor_low.value_or(anchor_low), a.anchor_high.value_or(anchor_high)); !e.empty())
            return where + e;
    }
    return {};
}

}  // namespace cs
