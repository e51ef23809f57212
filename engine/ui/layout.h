#pragma once
// Screen-space layout of interface widgets, in pixels with the origin at the bottom left.
//
// A UiLayout places its object's rectangle inside the rectangle of the nearest ancestor that has
// a layout (the whole screen when there is none, or when that ancestor is a UiScreen):
//   - anchorLow/anchorHigh pick a region of the parent, as fractions of its width and height;
//   - size is added to that region's extent (with equal anchors it is the plain size);
//   - the pivot (fractions of the own rectangle) sits at the region's point of the same
//     fractions, moved by offset.
// Size and offset are in reference pixels: the nearest UiScreen above scales them so a layout
// made for its reference size keeps its proportions on any screen (world.screen_size()).
//
// A layout made for a wide screen can say how it goes on other shapes: each entry of `aspects`
// holds for screens whose aspect (width / height) lies in [minAspect, maxAspect) and, with
// `maxScale`, whose UiScreen scales its layouts by less than that (a small screen, where text
// stops shrinking at its smallest size and needs more room than the scaled layout gives); it
// replaces the placement values it names; the first entry that holds wins, and without one the
// layout's own values stand. In data:
//   {"type": "UiLayout", "anchorLow": [0.5, 1], ..., "aspects": [
//       {"maxAspect": 1, "offset": [0, -190]},                    // portrait
//       {"minAspect": 1, "maxAspect": 1.5, "size": [260, 26]},    // 5:4 and 4:3
//       {"maxScale": 0.75, "size": [300, 40]}]}                   // small screens

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"

namespace cs {

// Where a layout puts its rectangle, as UiLayout describes.
struct UiPlacement {
    Vec2 anchor_low, anchor_high, pivot, size, offset;
};

// A layout's placement for a range of screen aspects; unnamed values stay the layout's own.
struct UiAspectLayout {
    float min_aspect = 0;
    float max_aspect = std::numeric_limits<float>::max();  // no upper bound
    float max_scale = std::numeric_limits<float>::max();   // no bound
    std::optional<Vec2> anchor_low, anchor_high, pivot, size, offset;

    bool holds(float aspect, float scale) const {
        return aspect >= min_aspect && aspect < max_aspect && scale < max_scale;
    }
    static void describe(RecordFields<UiAspectLayout>& f) {
        f.field("minAspect", &UiAspectLayout::min_aspect, false)
            .field("maxAspect", &UiAspectLayout::max_aspect, false)
            .field("maxScale", &UiAspectLayout::max_scale, false)
            .field("anchorLow", &UiAspectLayout::anchor_low, false)
            .field("anchorHigh", &UiAspectLayout::anchor_high, false)
            .field("pivot", &UiAspectLayout::pivot, false)
            .field("size", &UiAspectLayout::size, false)
            .field("offset", &UiAspectLayout::offset, false);
    }
};

class UiLayout : public Component {
public:
    Vec2 anchor_low{0.5f, 0.5f};
    Vec2 anchor_high{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset;
    std::vector<UiAspectLayout> aspects;

    Rect rect;  // the last laid-out rectangle, for the dump

    // The placement that holds for a screen of this aspect (width / height) at this scale.
    UiPlacement placement(float aspect, float scale) const;
    // The rectangle on the screen now.
    Rect screen_rect() const;
    Vec2 center() const {
        Rect r = screen_rect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    std::string validate() const override;
};

// The root of a tree of widgets: it covers the screen and scales its widgets from a reference
// size. `order` sorts roots for drawing and for the pointer (higher is drawn later, on top).
class UiScreen : public Component {
public:
    Vec2 reference_size;  // zero: no scaling
    float height_weight = 0.5f;  // 0 scales by width, 1 by height, between the two geometrically
    // Reference pixels the screen always holds, across and up (zero: no bound): on a shape far
    // from the reference one the scale shrinks so a layout made for this size still fits.
    Vec2 minimum_size;
    int order = 0;
    // The reserved parts of the screen (World::reserve_screen) this screen's layouts keep clear
    // of, by name; empty: all of them. A screen on which a part never shows may leave it out.
    std::vector<std::string> keep_clear_of;

    float scale_factor() const;
    bool keeps_clear_of(const std::string& part) const;
    std::string validate() const override;
};

// The scale factor that applies to `object` (1 without a UiScreen above it).
float ui_scale(const SceneObject& object);

// The aspect of the world's screen, width / height (1 for an empty screen).
float screen_aspect(const World& world);

}  // namespace cs
