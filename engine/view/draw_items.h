#pragma once
// What shows on the screen as plain items a renderer draws: camera-facing quads in the 3D scene
// (particles, world-space bars) and screen-space quads and text (the interface). Components
// describe their own items; the renderer knows these items and no widget or effect type.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/texture.h"
#include "engine/view/text_align.h"

namespace cs {

// A quad facing the camera, centred at `center`, `size` along the camera's right and up axes.
struct Billboard {
    Vec3 center;
    Vec2 size;
    Color color;
    bool round = false;  // a disc (particles) or a plain quad (bars)
};

// The scene's camera-facing quads, and the camera they face.
struct SceneItems {
    Vec3 camera_position;
    Vec3 camera_right{1, 0, 0};
    Vec3 camera_up{0, 1, 0};
    std::vector<Billboard> billboards;
};

// A component that shows as camera-facing quads. Layers are drawn in order, lower first.
class SceneDrawable {
public:
    virtual ~SceneDrawable() = default;
    virtual int draw_layer() const { return 0; }
    // Adds its quads (none while it is switched off or hidden).
    virtual void describe(SceneItems& out) const = 0;
};

// A screen-space item in pixels, origin bottom left. Text sits in `rect` by `align` and is
// vertically centred in it.
struct ScreenItem {
    enum class Kind { quad, text } kind = Kind::quad;
    Rect rect;
    Color color;
    std::string text;
    float text_size = 14;  // pixels
    TextAlign align = TextAlign::center;
    std::string sprite;  // a quad showing this image (tinted by `color`), when there is one
    float fill = 1;      // the share of the image shown, from its left edge
    std::shared_ptr<const Texture> texture;  // a quad showing this run-time picture instead
};

// Screen items in drawing order (later ones on top).
struct ScreenItems {
    std::vector<ScreenItem> items;

    // A filled rectangle; nothing when it is empty or fully transparent.
    void quad(Rect r, Color c);
    // A rectangle showing `share` of an image from its left edge, tinted by `c`.
    void image(Rect r, Color c, const std::string& sprite, float share);
    // A rectangle showing a run-time picture stretched over it, tinted by `c` (a plain quad
    // without one).
    void picture(Rect r, Color c, std::shared_ptr<const Texture> texture);
    // Four strips of width `w` just inside `r`.
    void frame(Rect r, float w, Color c);
    void text(Rect r, Color c, const std::string& text, float size, TextAlign align);
};

// A service that shows over the interface (an ad network's views and cards): it describes its
// own screen items, drawn after the widgets'.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // Adds its items for a screen of `screen` pixels; borders and text scaled by `density`.
    virtual void describe_overlay(Vec2 screen, float density, ScreenItems& out) const = 0;
};

Color multiply(Color a, Color b);
Color with_alpha(Color c, float alpha);

}  // namespace cs
