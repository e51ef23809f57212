#include "engine/ui/widgets.h"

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
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (auto* p = o->get_component<UiPanel>(); p && p->enabled() && !p->blocks_pointer) return false;
    return true;
}

void FieldTraits<UiArg>::read(const Data& j, UiArg& v, LoadContext&) {
    if (!j.is_null() && !j.is_primitive()) throw FieldError("expected a number, text, true/false or null, got " + data_kind(j));
    v.value = data_to_value(j);
}

Data FieldTraits<UiArg>::write(const UiArg& v) {
    return std::visit(
        [](const auto& x) -> Data {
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
        if (!c->type() || c->type()->name != behaviour) continue;
        const OperationInfo* op = c->type()->operation(operation);
        if (!op) {
            Log::errorf("ui: \"{}\" has no operation \"{}\"", behaviour, operation);
            return false;
        }
        Value v;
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

Data FieldTraits<std::shared_ptr<const Texture>>::write(const std::shared_ptr<const Texture>& t) {
    if (!t) return nullptr;
    return Data{{"width", t->width}, {"height", t->height}};
}

void UiButton::remove_all_handlers() {
    click_handlers_.clear();
    press_handlers_.clear();
    release_handlers_.clear();
}

Color UiButton::tint() const {
    if (!is_clickable()) return tint_disabled;
    return pressed ? tint_pressed : tint_normal;
}

namespace {

// Runs handlers and bindings; stops when the button's object goes away under them.
void fire_all(UiButton& b, const std::vector<UiButton::Handler>& handlers, const std::vector<UiBinding>& bindings) {
    ObjectRef self = b.object_ref();
    World& w = b.world();
    auto hs = handlers;  // a handler may add or remove handlers
    for (auto& h : hs) {
        if (!self) return;
        h();
    }
    auto bs = bindings;
    for (const auto& bind : bs) {
        if (!self) return;
        bind.fire(w);
    }
}

}  // namespace

void UiButton::fire_click() {
    ++clicks;
    fire_all(*this, click_handlers_, click_bindings);
}

void UiButton::fire_press() { fire_all(*this, press_handlers_, press_bindings); }

void UiButton::fire_release() { fire_all(*this, release_handlers_, release_bindings); }

std::string UiImage::validate() const {
    if (fill_amount < 0 || fill_amount > 1) return "fill must be between 0 and 1";
    return {};
}

TextAlign UiLabel::text_align() const {
    if (align == "left") return TextAlign::left;
    if (align == "right") return TextAlign::right;
    return TextAlign::center;
}

std::string UiLabel::validate() const {
    if (align != "left" && align != "center" && align != "right")
        return "align must be \"left\", \"center\" or \"right\"";
    if (text_size <= 0) return "textSize must be above 0";
    return {};
}

void UiSlider::set_value(float v) { value = v < minimum ? minimum : v > maximum ? maximum : v; }

void UiSlider::set_max(float m) {
    maximum = m < minimum ? minimum : m;
    set_value(value);
}

float UiSlider::normalized() const {
    return maximum > minimum ? (value - minimum) / (maximum - minimum) : 0;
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
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* p = o->get_component<UiPanel>(); p && p->enabled()) a *= p->alpha < 0 ? 0 : p->alpha > 1 ? 1 : p->alpha;
    return a;
}

}  // namespace cs
