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

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class UiLayout : public Component {
public:
    Vec2 anchor_low{0.5f, 0.5f};
    Vec2 anchor_high{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 offset;

    Rect rect;  // the last laid-out rectangle, for the dump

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
    int order = 0;

    float scale_factor() const;
    std::string validate() const override;
};

// The scale factor that applies to `object` (1 without a UiScreen above it).
float ui_scale(const SceneObject& object);

}  // namespace cs
