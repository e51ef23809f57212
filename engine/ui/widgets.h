#pragma once
// Interface widgets on scene objects. A widget takes its rectangle from the UiLayout on its own
// object; without one it is not on the screen (a health bar over a unit in the 3D scene, say)
// and the pointer never finds it. Each widget describes what it shows as screen items (or, for a
// bar in the 3D scene, camera-facing quads); engine/ui/interface_items.h puts them in the one
// order the interface is drawn and hit-tested in, and the renderer draws the items.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/core/notice.h"
#include "engine/core/texture.h"
#include "engine/core/value.h"
#include "engine/view/draw_items.h"

namespace cs {

// How a widget's object is drawn this frame: its screen rectangle, the alpha of the panels above
// it, its screen's scale, and the tint its button gives it.
struct WidgetLook {
    Rect rect;
    float alpha = 1;
    float scale = 1;
    Color tint = Color::white();
};

// A widget the pointer can find.
class UiWidget : public Component {
public:
    bool pointer_target = true;  // false: the pointer passes through it

    // The widget's screen rectangle (empty without a UiLayout).
    Rect rect() const;
    // Whether the pointer can find it now: active, a pointer target, and on the screen.
    bool hit_testable() const;

    // Makes sure the event system runs.
    void awake() override;
};

// The one argument of a bound operation, written in data as a plain scalar (or null for none).
struct UiArg {
    Value value;
    bool operator==(const UiArg&) const = default;
};

template <>
struct FieldTraits<UiArg> {
    static void read(const Data& j, UiArg& v, LoadContext&);
    static Data write(const UiArg& v);
    static void remap(UiArg&, const RemapTable&) {}
};

// An operation of a behaviour on a named object, called by a widget event:
//   {"object": "Manager", "behaviour": "CharacterManager", "operation": "selectUnit", "arg": 2}
// The object is looked up by name or path when the event fires (shown objects only).
struct UiBinding {
    std::string object;
    std::string behaviour;
    std::string operation;
    UiArg arg;
    static void describe(RecordFields<UiBinding>& f) {
        f.field("object", &UiBinding::object)
            .field("behaviour", &UiBinding::behaviour)
            .field("operation", &UiBinding::operation)
            .field("arg", &UiBinding::arg, false);
    }
    // Calls the operation; false (with one error line) when it cannot.
    bool fire(World& world) const;
};

// A button. It reacts only while it is clickable and its component is enabled on a shown
// object; a click is a press and a release over the same button. In data:
//   {"type": "UiButton", "click": [binding, ...], "press": [...], "release": [...]}
// where "press" and "release" suit arrow buttons that act while held.
class UiButton : public UiWidget {
public:
    bool clickable = true;
    Color tint_normal = Color::white();
    Color tint_pressed{0.78f, 0.78f, 0.78f, 1};
    Color tint_disabled{0.78f, 0.78f, 0.78f, 0.5f};
    std::string click_sound = "click";  // played on each click; empty for none
    std::vector<UiBinding> click_bindings, press_bindings, release_bindings;

    bool pressed = false;  // held down by the pointer now
    int clicks = 0;        // clicks taken since creation

    // Handlers added in code; the token removes one again.
    using Handler = Notice<>::Handler;
    Notice<>::Token add_click_handler(Handler h) { return clicked_.add(std::move(h)); }
    Notice<>::Token add_press_handler(Handler h) { return pressed_down_.add(std::move(h)); }
    Notice<>::Token add_release_handler(Handler h) { return released_.add(std::move(h)); }
    void remove_click_handler(Notice<>::Token t) { clicked_.remove(t); }
    void remove_all_handlers();

    // Reacts to clicks now.
    bool is_clickable() const { return clickable && active(); }
    // The tint its look has now (its image's colour is multiplied by it).
    Color tint() const;
    // A button without an image shows a plain box of this colour (times the tint).
    Color box_color{0.85f, 0.85f, 0.85f, 1};
    void describe(const WidgetLook& look, ScreenItems& out) const;

    // Each binding must name a registered behaviour, one of its operations, and an argument that
    // operation takes (the object itself is looked up when the event fires).
    std::string validate() const override;

    // Called by the event system: handlers added in code first, then the bindings of the data.
    void fire_click();
    void fire_press();
    void fire_release();

private:
    Notice<> clicked_, pressed_down_, released_;
};

class UiImage : public UiWidget {
public:
    std::string sprite;
    Color color = Color::white();
    float fill_amount = 1;  // 0..1, how much of the image is shown

    void set_fill_amount(float f) { fill_amount = f < 0 ? 0 : f > 1 ? 1 : f; }
    std::string validate() const override;
    void describe(const WidgetLook& look, ScreenItems& out) const;
};

// A picture widget: shows a texture made at run time (a downloaded picture, say), stretched
// over its rectangle and tinted by `color`. Without a texture it is a plain box of its colour.
class UiPicture : public UiWidget {
public:
    Color color = Color::white();
    std::shared_ptr<const Texture> texture;

    void set_texture(std::shared_ptr<const Texture> t) { texture = std::move(t); }
    void describe(const WidgetLook& look, ScreenItems& out) const;
};

template <>
struct FieldTraits<std::shared_ptr<const Texture>> {
    // Textures are made at run time, never read from data; a dump shows their size.
    static void read(const Data&, std::shared_ptr<const Texture>&, LoadContext&) {
        throw FieldError("a texture is made at run time");
    }
    static Data write(const std::shared_ptr<const Texture>& t);
    static void remap(std::shared_ptr<const Texture>&, const RemapTable&) {}
};

class UiOutline;

// Text is never drawn smaller than this many pixels, however far a small screen scales it down:
// below it letters stop being readable.
constexpr float kSmallestTextPixels = 11;
// The pixel size of text of `text_size` reference pixels at the screen's scale `scale`.
inline float text_pixels(int text_size, float scale) {
    return std::max(static_cast<float>(text_size) * scale, kSmallestTextPixels);
}

class UiLabel : public UiWidget {
public:
    UiLabel() { pointer_target = false; }
    std::string text;
    int text_size = 14;
    Color color{0, 0, 0, 1};
    TextAlign align = TextAlign::center;

    std::string validate() const override;
    // The text; with `shadow` (an outline on an object that shows no box) a copy of the text
    // offset by the outline's distance goes first.
    void describe(const WidgetLook& look, const UiOutline* shadow, ScreenItems& out) const;
};

// A bar showing a value between a minimum and a maximum (shown only; it takes no dragging). On
// the screen (with a UiLayout) it is a back and a fill from the left; elsewhere it is a bar in
// the 3D scene over its object, facing the camera (a unit's health bar). The fill's colour
// follows the value, from `fill_empty` through `fill_half` to `fill_full`.
// A bar in the scene whose object also carries an image takes the image's colour for its fill.
class UiSlider : public UiWidget, public SceneDrawable {
public:
    UiSlider() { pointer_target = false; }
    float minimum = 0;
    float maximum = 1;
    float value = 0;
    Color back_color{0, 0, 0, 0.5f};
    Color fill_empty = Color::white();
    Color fill_half = Color::white();
    Color fill_full = Color::white();
    Vec2 bar_size{1, 0.2f};   // of the bar in the scene, world units at its object's scale 1
    float bar_border = 0.05f;  // how far the back shows around the fill, world units

    void set_value(float v);
    void set_max(float m);
    // Where the value stands between minimum and maximum, 0..1.
    float normalized() const;
    // The fill's colour at the value now.
    Color fill_color() const;
    std::string validate() const override;
    void describe(const WidgetLook& look, ScreenItems& out) const;
    // Bars in the scene are drawn after particles.
    int draw_layer() const override { return 1; }
    void describe(SceneItems& out) const override;
};

// A panel's transparency, applied to everything below it.
class UiPanel : public Component {
public:
    float alpha = 1;
    bool blocks_pointer = true;  // false: the pointer passes through its widgets

    std::string validate() const override;
};

// The alpha of `object` after the panels above it (and on it).
float ui_alpha(const SceneObject& object);

// An outline drawn around its object's widget while the component is enabled (a shadow of the
// text when the object shows no box).
class UiOutline : public Component {
public:
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};
    // A frame around the box, offset by `distance`.
    void describe(const WidgetLook& look, ScreenItems& out) const;
};

}  // namespace cs
