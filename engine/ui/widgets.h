#pragma once
// Interface widgets on scene objects. A widget takes its rectangle from the UiLayout on its own
// object; without one it is not on the screen (a health bar over a unit in the 3D scene, say)
// and the pointer never finds it. Everything here is data for the renderer and for the event
// system (engine/ui/ui_events.h); nothing draws by itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/core/texture.h"
#include "engine/core/value.h"

namespace cs {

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
    std::vector<UiBinding> click_bindings, press_bindings, release_bindings;

    bool pressed = false;  // held down by the pointer now
    int clicks = 0;        // clicks taken since creation

    using Handler = std::function<void()>;
    void add_click_handler(Handler h) { click_handlers_.push_back(std::move(h)); }
    void add_press_handler(Handler h) { press_handlers_.push_back(std::move(h)); }
    void add_release_handler(Handler h) { release_handlers_.push_back(std::move(h)); }
    void remove_all_handlers();

    // Reacts to clicks now.
    bool is_clickable() const { return clickable && active(); }
    // The tint its look has now (the renderer multiplies the image's colour by it).
    Color tint() const;

    // Called by the event system: handlers added in code first, then the bindings of the data.
    void fire_click();
    void fire_press();
    void fire_release();

private:
    std::vector<Handler> click_handlers_, press_handlers_, release_handlers_;
};

class UiImage : public UiWidget {
public:
    std::string sprite;
    Color color = Color::white();
    float fill_amount = 1;  // 0..1, how much of the image is shown

    void set_fill_amount(float f) { fill_amount = f < 0 ? 0 : f > 1 ? 1 : f; }
    std::string validate() const override;
};

// A picture widget: shows a texture made at run time (a downloaded picture, say), stretched
// over its rectangle and tinted by `color`. Without a texture it is a plain box of its colour.
class UiPicture : public UiWidget {
public:
    Color color = Color::white();
    std::shared_ptr<const Texture> texture;

    void set_texture(std::shared_ptr<const Texture> t) { texture = std::move(t); }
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

enum class TextAlign { left, center, right };

class UiLabel : public UiWidget {
public:
    UiLabel() { pointer_target = false; }
    std::string text;
    int text_size = 14;
    Color color{0, 0, 0, 1};
    std::string align = "center";  // "left", "center" or "right"

    TextAlign text_align() const;
    std::string validate() const override;
};

// A bar showing a value between a minimum and a maximum (shown only; it takes no dragging).
class UiSlider : public UiWidget {
public:
    UiSlider() { pointer_target = false; }
    float minimum = 0;
    float maximum = 1;
    float value = 0;

    void set_value(float v);
    void set_max(float m);
    // Where the value stands between minimum and maximum, 0..1.
    float normalized() const;
    std::string validate() const override;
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

// An outline drawn around its object's widget while the component is enabled.
class UiOutline : public Component {
public:
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};
};

}  // namespace cs
