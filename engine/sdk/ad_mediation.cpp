/*
 * Converts ad formats to names and screen anchors to and from names, places banner and rectangle
 * views, and finds the world's ad network. An anchor's number both indexes the name table and
 * yields the view's column and row.
 */
#include "engine/sdk/ad_mediation.h"

#include <algorithm>
#include <memory>

#include "engine/sdk/local_ad_network.h"

namespace cs {

const char* ad_format_name(AdFormat format) {
    switch (format) {
        case AdFormat::banner: return "banner";
        case AdFormat::rectangle: return "rectangle";
        case AdFormat::interstitial: return "interstitial";
        case AdFormat::rewarded: return "rewarded";
        case AdFormat::app_open: return "app_open";
    }
    return "unknown";
}

namespace {
// Kept in enum order, since names and values are matched by index.
constexpr const char* kAnchorNames[] = {"top_left",    "top_center", "top_right",   "center_left",  "center",
                                        "center_right", "bottom_left", "bottom_center", "bottom_right"};
}

const char* screen_anchor_name(ScreenAnchor anchor) { return kAnchorNames[static_cast<int>(anchor)]; }

void FieldTraits<ScreenAnchor>::read(const Data& j, ScreenAnchor& v, LoadContext&) {
    if (j.is_text()) {
        std::string s = j.as_text();
        for (int i = 0; i < 9; ++i)
            if (s == kAnchorNames[i]) {
                v = static_cast<ScreenAnchor>(i);
                return;
            }
    }
    throw FieldError("expected a screen anchor (top_left ... bottom_right), got " +
                     (j.is_text() ? "\"" + j.as_text() + "\"" : data_kind(j)));
}

Rect ad_view_rect(AdFormat format, ScreenAnchor anchor, Vec2 screen) {
    const Vec2 real = format == AdFormat::banner ? Vec2{320, 50} : Vec2{300, 250};
    // Capped at 1, so a large screen never enlarges a view. On 360 x 640 the scale is 0.5 and a
    // banner is 160 x 25; bottom_center is 7, so column 0.5 and row 1 put it at x 100, y 0.
    const float k = std::clamp(std::min(screen.x, screen.y) / 720.0f, 0.0f, 1.0f);
    const Vec2 size = real * k;
    const int i = static_cast<int>(anchor);
    const float col = static_cast<float>(i % 3) * 0.5f, row = static_cast<float>(i / 3) * 0.5f;
    return {(screen.x - size.x) * col, (screen.y - size.y) * (1 - row), size.x, size.y};
}

AdMediation& ad_mediation(World& world) {
    if (auto* s = world.find_service<AdMediation>()) return *s;
    // Reached only when no network is set; the world owns the new one.
    world.set_service<AdMediation>(std::make_unique<LocalAdNetwork>(world));
    return *world.find_service<AdMediation>();
}

}  // namespace cs
