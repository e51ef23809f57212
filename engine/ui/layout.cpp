#include "engine/ui/layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <span>
#include <string>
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

// A short list kept in place, spilling into the heap only past N: screen_rect is asked many
// times a frame and its lists are a few entries long.
template <class T, size_t N>
class Few {
public:
    void push_back(const T& v) {
        if (spilled_.empty() && n_ < N) {
            kept_[n_++] = v;
            return;
        }
        if (spilled_.empty()) spilled_.assign(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(n_));
        spilled_.push_back(v);
        n_ = spilled_.size();
    }
    size_t size() const { return n_; }
    const T& operator[](size_t i) const { return spilled_.empty() ? kept_[i] : spilled_[i]; }
    std::span<const T> all() const { return spilled_.empty() ? std::span<const T>(kept_.data(), n_) : std::span<const T>(spilled_); }

private:
    std::array<T, N> kept_{};
    size_t n_ = 0;
    std::vector<T> spilled_;
};

bool crosses(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool holds(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// Moves `r` off a reserved part of the screen by the shortest of the four ways that keeps it on
// the screen and off the other parts. A rectangle that holds the whole part (a backdrop, a
// container over the screen) stays: its own widgets move instead.
Rect clear_of(Rect r, const Rect& part, std::span<const Rect> all, Vec2 screen) {
    if (!crosses(r, part) || holds(r, part)) return r;
    const Vec2 moves[] = {{part.x - (r.x + r.width), 0}, {part.x + part.width - r.x, 0},
                          {0, part.y - (r.y + r.height)}, {0, part.y + part.height - r.y}};
    const Vec2* best = nullptr;
    for (const Vec2& m : moves) {
        const Rect moved{r.x + m.x, r.y + m.y, r.width, r.height};
        if (moved.x < -0.5f || moved.y < -0.5f || moved.x + moved.width > screen.x + 0.5f ||
            moved.y + moved.height > screen.y + 0.5f)
            continue;
        if (std::any_of(all.begin(), all.end(), [&](const Rect& other) { return crosses(moved, other) && !holds(moved, other); }))
            continue;
        if (!best || std::abs(m.x) + std::abs(m.y) < std::abs(best->x) + std::abs(best->y)) best = &m;
    }
    if (best) {
        r.x += best->x;
        r.y += best->y;
    }
    return r;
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

bool UiScreen::keeps_clear_of(const std::string& part) const {
    return keep_clear_of.empty() || std::find(keep_clear_of.begin(), keep_clear_of.end(), part) != keep_clear_of.end();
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

UiPlacement UiLayout::placement(float aspect, float scale) const {
    UiPlacement p{anchor_low, anchor_high, pivot, size, offset};
    for (const UiAspectLayout& a : aspects) {
        if (!a.holds(aspect, scale)) continue;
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
    Few<const UiLayout*, 16> chain;
    const SceneObject* o = &object();
    Rect r = screen_of(o->world());
    const UiScreen* screen = nullptr;
    for (; o && !(screen = o->get_component<UiScreen>()); o = o->parent())
        if (auto* l = o->get_component<UiLayout>()) chain.push_back(l);
    const float k = screen ? screen->scale_factor() : 1;
    const World& world = object().world();
    const float aspect = screen_aspect(world);
    // Under a screen every layout keeps clear of the parts reserved for others (the ads' views):
    // the layouts that cross one move off it.
    Few<Rect, 8> boxes;
    if (screen)
        world.each_reserved_screen([&](const std::string& name, const Rect& part) {
            if (screen->keeps_clear_of(name)) boxes.push_back(part);
        });
    // A layout that crosses a box and finds no way off it keeps what it holds together: its
    // widgets are not moved one by one out of it.
    bool stuck = false;
    for (size_t i = chain.size(); i-- > 0;) {
        r = place(chain[i]->placement(aspect, k), r, k);
        if (stuck) continue;
        for (const Rect& part : boxes.all()) {
            r = clear_of(r, part, boxes.all(), world.screen_size());
            stuck = stuck || (crosses(r, part) && !holds(r, part));
        }
    }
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
        if (!(a.min_aspect >= 0) || !(a.max_aspect > a.min_aspect)) return where + "needs 0 <= minAspect < maxAspect";
        if (!(a.max_scale > 0)) return where + "maxScale must be above 0";
        // Anchors are checked as they come out for that range, the unnamed ones being the layout's own.
        if (std::string e = check_anchors(a.anchor_low.value_or(anchor_low), a.anchor_high.value_or(anchor_high)); !e.empty())
            return where + e;
    }
    return {};
}

}  // namespace cs
