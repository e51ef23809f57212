/*
 * Turns interface widgets into drawable items and carries button events through to handlers and
 * behaviour operations. On the screen, a describe call takes a prepared look (rectangle, alpha,
 * scale, tint) and appends items without changing the widget. Events take another path: a fire
 * call on a button runs its code handlers, then resolves each data binding from object name to
 * component to operation. Either step may destroy the button, so the firing path checks for it in
 * between.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_events.h"

namespace cs {

Rect UiWidget::rect() const {
    auto* l = object().get_component<UiLayout>();
    return l ? l->screen_rect() : Rect{};
}

void UiWidget::awake() { world().service<UiEvents>(); }

bool UiWidget::hit_testable() const {
    if (!pointer_target || !active() || !object().get_component<UiLayout>()) return false;
    // The walk starts at the object itself, so a panel beside the widget counts too. One enabled
    // panel that lets the pointer through is enough; a blocking panel nearer the widget does not
    // override it.
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (auto* p = o->get_component<UiPanel>(); p && p->enabled() && !p->blocks_pointer) return false;
    return true;
}

void FieldTraits<UiArg>::read(const Data& j, UiArg& v, LoadContext&) {
    // Lists and records are refused here, before the conversion, so an argument is one scalar or
    // nothing.
    if (!j.is_null() && !j.is_primitive()) throw FieldError("expected a number, text, true/false or null, got " + data_kind(j));
    v.value = data_to_value(j);
}

Data FieldTraits<UiArg>::write(const UiArg& v) {
    return std::visit(
        [](const auto& x) -> Data {
            // No argument is written as null, the same form that read accepts for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) return nullptr;
            else return x;
        },
        v.value);
}

bool UiBinding::fire(World& world) const {
    ObjectRef r = world.find(object);
    if (!r) {
        Log::errorf("ui: binding to {}.{}: no shown object \"{}\"", behaviour, operation, object);
        return false;
    }
    for (const auto& c : r->components()) {
        // The first component whose type name matches takes the call; a second one of the same
        // type on this object is not reached.
        if (!c->type() || c->type()->name != behaviour) continue;
        const OperationInfo* op = c->type()->operation(operation);
        if (!op) {
            Log::errorf("ui: \"{}\" has no operation \"{}\"", behaviour, operation);
            return false;
        }
        Value v;
        // The stored scalar is converted to the kind the operation declares, and the call below
        // gets the converted value, not the raw one.
        if (!value_to_arg(arg.value, op->arg, v)) {
            Log::errorf("ui: operation {}.{} takes {}", behaviour, operation, arg_kind_name(op->arg));
            return false;
        }
        op->call(*c, v);
        return true;
    }
    Log::errorf("ui: binding to {}.{}: object \"{}\" has no \"{}\"", behaviour, operation, object, behaviour);
    return false;
}

std::string UiButton::validate() const {
    const std::pair<const char*, const std::vector<UiBinding>*> lists[] = {
        {"click", &click_bindings}, {"press", &press_bindings}, {"release", &release_bindings}};
    // Stops at the first bad binding, so one message is reported at a time, prefixed with the
    // event it belongs to.
    for (const auto& [event, bindings] : lists) {
        for (const UiBinding& b : *bindings) {
            const TypeInfo* type = TypeRegistry::global().find(b.behaviour);
            if (!type) return fmt::format("{} binding: no behaviour type \"{}\"", event, b.behaviour);
            const OperationInfo* op = type->operation(b.operation);
            if (!op) return fmt::format("{} binding: \"{}\" has no operation \"{}\"", event, b.behaviour, b.operation);
            Value v;
            if (!value_to_arg(b.arg.value, op->arg, v))
                return fmt::format("{} binding: {}.{} takes {}", event, b.behaviour, b.operation, arg_kind_name(op->arg));
        }
    }
    return {};
}

Data FieldTraits<std::shared_ptr<const Texture>>::write(const std::shared_ptr<const Texture>& t) {
    if (!t) return nullptr;
    return Data{{"width", t->width}, {"height", t->height}};
}

void UiButton::remove_all_handlers() {
    clicked_.clear();
    pressed_down_.clear();
    released_.clear();
}

Color UiButton::tint() const {
    // Disabled wins over pressed: a button switched off while held shows the disabled tint.
    if (!is_clickable()) return tint_disabled;
    return pressed ? tint_pressed : tint_normal;
}

namespace {

// Runs handlers and bindings; stops when the button's object goes away under them.
void fire_all(UiButton& b, const Notice<>& handlers, const std::vector<UiBinding>& bindings) {
    // Taken before anything runs, because a handler may destroy the button and `b` could then no
    // longer be asked.
    ObjectRef self = b.object_ref();
    World& w = b.world();
    handlers.raise_while([&self] { return self.exists(); });
    if (!self) return;
    // Iterates over a copy: the list is a member of the button, so an operation that destroys the
    // button or edits its bindings would invalidate the loop.
    auto bs = bindings;
    for (const auto& bind : bs) {
        if (!self) return;
        // The result is ignored on purpose of order: a binding that fails has logged its error,
        // and the ones after it still run.
        bind.fire(w);
    }
}

}  // namespace

void UiButton::fire_click() {
    // Counted first, so handlers already see this click. Nothing may touch the button's members
    // after fire_all, since it may be gone by then.
    ++clicks;
    if (!click_sound.empty()) world().service<Audio>().play(click_sound);
    fire_all(*this, clicked_, click_bindings);
}

void UiButton::fire_press() { fire_all(*this, pressed_down_, press_bindings); }

void UiButton::fire_release() { fire_all(*this, released_, release_bindings); }

std::string UiImage::validate() const {
    if (fill_amount < 0 || fill_amount > 1) return "fill must be between 0 and 1";
    return {};
}

std::string UiLabel::validate() const {
    if (text_size <= 0) return "textSize must be above 0";
    return {};
}

void UiButton::describe(const WidgetLook& look, ScreenItems& out) const {
    out.quad(look.rect, with_alpha(multiply(box_color, look.tint), look.alpha));
}

void UiImage::describe(const WidgetLook& look, ScreenItems& out) const {
    out.image(look.rect, with_alpha(multiply(color, look.tint), look.alpha), sprite, fill_amount);
}

void UiPicture::describe(const WidgetLook& look, ScreenItems& out) const {
    out.picture(look.rect, with_alpha(multiply(color, look.tint), look.alpha), texture);
}

void UiLabel::describe(const WidgetLook& look, const UiOutline* shadow, ScreenItems& out) const {
    if (text.empty()) return;
    Rect r = look.rect;
    // The size has a floor but the shadow's offset does not: size 14 at scale 0.5 would be 7
    // pixels and is raised to 11, while an offset of 1 becomes 0.5.
    float size = text_pixels(text_size, look.scale);
    if (shadow)
        out.text({r.x + shadow->distance.x * look.scale, r.y + shadow->distance.y * look.scale, r.width, r.height},
                 with_alpha(shadow->color, look.alpha), text, size, align);
    out.text(r, with_alpha(color, look.alpha), text, size, align);
}

void UiOutline::describe(const WidgetLook& look, ScreenItems& out) const {
    float k = look.scale;
    Rect shifted{look.rect.x + distance.x * k, look.rect.y + distance.y * k, look.rect.width, look.rect.height};
    // At least one pixel, so the outline does not vanish at small scales: 0.25 would give 0.5.
    float w = std::max(1.0f, 2 * k);
    // The frame's strips lie inside the rectangle given, so it is grown by `w` on each side to
    // leave the box uncovered. At scale 1 a box 100 wide gets a frame 104 wide.
    out.frame({shifted.x - w, shifted.y - w, shifted.width + 2 * w, shifted.height + 2 * w}, w,
              with_alpha(color, look.alpha));
}

void UiSlider::set_value(float v) { value = v < minimum ? minimum : v > maximum ? maximum : v; }

// Keeps minimum <= maximum, then clamps the value again. With minimum 0 and value 80, a new
// maximum of 50 pulls the value to 50.
void UiSlider::set_max(float m) {
    maximum = m < minimum ? minimum : m;
    set_value(value);
}

float UiSlider::normalized() const {
    // An empty range counts as 0, which avoids dividing by zero.
    return maximum > minimum ? (value - minimum) / (maximum - minimum) : 0;
}

Color UiSlider::fill_color() const {
    float f = normalized();
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    // Each half of the range is stretched to 0..1: 0.25 lies midway between empty and half, 0.75
    // midway between half and full, and both branches meet at `fill_half`.
    return f < 0.5f ? mix(fill_empty, fill_half, f * 2) : mix(fill_half, fill_full, f * 2 - 1);
}

void UiSlider::describe(const WidgetLook& look, ScreenItems& out) const {
    Rect r = look.rect;
    out.quad(r, with_alpha(back_color, look.alpha));
    out.quad({r.x, r.y, r.width * normalized(), r.height}, with_alpha(fill_color(), look.alpha));
}

void UiSlider::describe(SceneItems& out) const {
    if (!enabled() || object().get_component<UiLayout>()) return;
    for (const SceneObject* p = &object(); p; p = p->parent())
        if (p->get_component<UiScreen>()) return;  // a screen widget without a layout is not shown
    const SceneObject& o = object();
    Vec3 sc = o.lossy_scale();
    // A mirrored object has a negative scale; the absolute value keeps the bar's size positive.
    float w = bar_size.x * std::fabs(sc.x), h = bar_size.y * std::fabs(sc.y);
    Vec3 c = o.position();
    float f = normalized();
    out.billboards.push_back({c, {w + 2 * bar_border, h + 2 * bar_border}, back_color, false});
    // An empty bar shows its back alone.
    if (f <= 0) return;
    // Shifts the centre left by half the missing width, so the left edge stays put. With w = 2 and
    // f = 0.25 the fill is 0.5 wide and moves by 0.75, covering -1 to -0.5.
    Vec3 fill_center = c + out.camera_right * (-w * 0.5f * (1 - f));
    // Drawn a hair towards the camera so it wins the depth test against its own back.
    Vec3 towards = (out.camera_position - c).normalized() * 0.02f;
    // An image on the bar's object gives the fill its colour instead (a side's colour).
    Color fill = fill_color();
    if (auto* tint = o.get_component<UiImage>(); tint && tint->enabled()) fill = tint->color;
    out.billboards.push_back({fill_center + towards, {w * f, h}, fill, false});
}

std::string UiSlider::validate() const {
    if (maximum < minimum) return "max must not be below min";
    if (value < minimum || value > maximum) return "value must lie between min and max";
    return {};
}

std::string UiPanel::validate() const {
    if (alpha < 0 || alpha > 1) return "alpha must be between 0 and 1";
    return {};
}

float ui_alpha(const SceneObject& object) {
    float a = 1;
    // Nested panels multiply: 0.5 inside 0.5 gives 0.25. Each factor is clamped first, so one out
    // of range cannot brighten the rest.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* p = o->get_component<UiPanel>(); p && p->enabled()) a *= p->alpha < 0 ? 0 : p->alpha > 1 ? 1 : p->alpha;
    return a;
}

}  // namespace cs
