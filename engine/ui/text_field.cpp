/*
 * Runs a one-line text entry field and tracks which field of the world has the focus. A press
 * reaches on_pointer_down(), which asks TextFieldFocus for the focus and then places the caret.
 * Each frame TextFieldFocus::begin_frame() ends the focus if it must, passes the frame's edits to
 * apply() one by one, then scrolls once and asks for text input. The field's `focused` flag and
 * the service's field_ and object_ describe the same fact, so both change together through
 * set_focused(). describe() only reads this state to draw.
 */
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"
#include "engine/view/text_metrics.h"

namespace cs {

namespace {

// From the space (32) up to the tilde (126). Bytes of 0x80 and above fail whether char is signed
// or not.
bool printable(char c) { return c >= 32 && c < 127; }

// The caret blinks: shown for this long, then hidden as long.
constexpr double kBlinkSeconds = 0.5;

// Shown text is kept this far inside the field's inner width, so that the renderer's own layout
// of the same line never has to break it.
constexpr float kFitSlack = 1;

}  // namespace

bool UiTextField::accepts(char c) const {
    return printable(c) && (allowed.empty() || allowed.find(c) != std::string::npos);
}

// Both checks come before any change, so a refused text leaves the field untouched. The scroll
// restarts at 0, and a field without the focus stays there, showing the start of its text.
bool UiTextField::set_text(const std::string& t) {
    if (static_cast<int>(t.size()) > max_length || !std::all_of(t.begin(), t.end(), [&](char c) { return accepts(c); }))
        return false;
    text = t;
    caret = static_cast<int>(text.size());
    first_shown_ = 0;
    if (focused) keep_caret_in_view();
    return true;
}

void UiTextField::focus() {
    if (!active()) return;
    world().service<TextFieldFocus>().set_focused(this);
}

void UiTextField::blur() {
    if (!focused) return;
    // find_service, unlike service, copes with there being no focus service. set_focused(nullptr)
    // already calls lose_focus(); the call below covers the case where the service no longer names
    // this field, for example because its object is gone.
    if (TextFieldFocus* f = world().find_service<TextFieldFocus>(); f && f->focused() == this) f->set_focused(nullptr);
    lose_focus();
}

// Changes only the field's own side, so that set_focused() can call it without coming back into
// the service.
void UiTextField::lose_focus() {
    focused = false;
    first_shown_ = 0;
}

void UiTextField::on_pointer_down() {
    focus();
    if (!focused) return;
    // This must follow focus(), which puts the caret at the end and may scroll; caret_at() then
    // measures from the scroll now in force.
    caret = caret_at(world().service<Input>().pointer_position().x);
    caret_since_ = world().time().real;
}

int UiTextField::caret_at(float x) const {
    const float k = ui_scale(object());
    const float size = text_pixels(text_size, k);
    const int n = static_cast<int>(text.size());
    const float left = rect().x + padding * k;
    // The boundary nearest to x among the shown characters.
    int best = std::clamp(first_shown_, 0, n);
    float best_distance = std::fabs(x - left);
    for (int i = best + 1; i <= n; ++i) {
        float d = std::fabs(x - (left + width(first_shown_, i, size)));
        // A tie keeps the earlier boundary. With characters 10 wide and left at 100, x = 114 is
        // 14, 4 and 6 from the first three boundaries, so the second wins; x = 115 is 15, 5 and 5
        // away and still gives the second.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void UiTextField::awake() {
    UiWidget::awake();
    // Asking for the service makes it exist as soon as a field does, ahead of the first press.
    world().service<TextFieldFocus>();
}

void UiTextField::apply(const TextEdit& e) {
    // `text` is a public member and may have been shortened from outside, so the caret is brought
    // back into range before it is used as an index.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    caret_since_ = world().time().real;
    // An edit without a key name carries typed text; otherwise `key` names one editing key. A key
    // not listed here changes nothing but still restarts the blink.
    if (e.key.empty()) {
        for (size_t i = 0; i < e.text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(e.text[i]);
            if (c >= 0x80) {
                // A character beyond ASCII: all its bytes go, counted once.
                while (i + 1 < e.text.size() && (static_cast<unsigned char>(e.text[i + 1]) & 0xC0) == 0x80) ++i;
                ++refused;
                continue;
            }
            if (!accepts(static_cast<char>(c)) || static_cast<int>(text.size()) >= max_length) {
                ++refused;
                continue;
            }
            text.insert(text.begin() + caret, static_cast<char>(c));
            ++caret;
        }
    } else if (e.key == "backspace") {
        if (caret > 0) text.erase(static_cast<size_t>(--caret), 1);
    } else if (e.key == "delete") {
        if (caret < static_cast<int>(text.size())) text.erase(static_cast<size_t>(caret), 1);
    } else if (e.key == "left") {
        caret = std::max(0, caret - 1);
    } else if (e.key == "right") {
        caret = std::min(static_cast<int>(text.size()), caret + 1);
    } else if (e.key == "home") {
        caret = 0;
    } else if (e.key == "end") {
        caret = static_cast<int>(text.size());
    } else if (e.key == "return") {
        // A submit handler may end this field, so no member may be touched after this call;
        // begin_frame() tests the object before the next edit.
        fire_submit();
    } else if (e.key == "escape") {
        blur();
    }
}

void UiTextField::fire_submit() {
    // Counted before the handlers run, so they already see the new number.
    ++submits;
    ObjectRef self = object_ref();
    World& w = world();
    submitted_.raise_while([&self] { return self.exists(); });
    // The loop walks a copy, so a binding may change the field's own list. The object is tested
    // before each binding, since the one before may have ended it.
    auto bindings = submit_bindings;
    for (const UiBinding& b : bindings) {
        if (!self) return;
        b.fire(w);
    }
}

// Out-of-range ends are pulled in, and `to` is never below `from`: asking for 5 to 3 measures an
// empty piece.
float UiTextField::width(int from, int to, float size) const {
    from = std::clamp(from, 0, static_cast<int>(text.size()));
    to = std::clamp(to, from, static_cast<int>(text.size()));
    return text_width(world(), std::string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)),
                      size);
}

// A field 200 wide with padding 8 at scale 2 leaves 200 - 32 - 1 = 167. One narrower than its
// padding gives 0.
float UiTextField::inner_width(float scale) const {
    return std::max(0.0f, rect().width - 2 * padding * scale - kFitSlack);
}

void UiTextField::keep_caret_in_view() {
    const float scale = ui_scale(object());
    const float size = text_pixels(text_size, scale);
    const float room = inner_width(scale);
    const int n = static_cast<int>(text.size());
    caret = std::clamp(caret, 0, n);
    // Clamping to the caret scrolls left when the caret has moved before the first shown
    // character. The first loop then scrolls right. With room for 10 equal characters and the
    // caret at the end of 15, it stops at 5; cut to 12 characters, the second loop goes back to 2.
    first_shown_ = std::clamp(first_shown_, 0, caret);
    while (first_shown_ < caret && width(first_shown_, caret, size) > room) ++first_shown_;
    // Text taken away at the end: bring back what fits before the first shown character.
    while (first_shown_ > 0 && width(first_shown_ - 1, n, size) <= room) --first_shown_;
}

void UiTextField::describe(const WidgetLook& look, ScreenItems& out) const {
    const Rect r = look.rect;
    const float k = look.scale;
    if (box_color.a > 0) out.quad(r, with_alpha(multiply(box_color, look.tint), look.alpha));
    if (focused) out.frame(r, std::max(1.0f, 2 * k), with_alpha(focus_color, look.alpha));
    const float size = text_pixels(text_size, k);
    const float pad = padding * k;
    const Rect inner{r.x + pad, r.y, std::max(0.0f, r.width - 2 * pad), r.height};
    const float room = inner_width(k);
    // An empty field with the focus goes on past this, so it shows the caret in place of the
    // placeholder.
    if (text.empty() && !focused) {
        if (!placeholder.empty()) out.text(inner, with_alpha(placeholder_color, look.alpha), placeholder, size, TextAlign::left);
        return;
    }
    const int n = static_cast<int>(text.size());
    const int from = std::clamp(first_shown_, 0, n);
    int to = from;
    while (to < n && width(from, to + 1, size) <= room) ++to;
    if (to > from) out.text(inner, with_alpha(color, look.alpha), text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), size, TextAlign::left);
    if (!focused) return;
    const double since = world().time().real - caret_since_;
    // The time since the last edit wraps every 1.0 s: 0.3 shows the caret, 0.7 hides it, 1.2 wraps
    // to 0.2 and shows it.
    if (std::fmod(std::max(0.0, since), 2 * kBlinkSeconds) >= kBlinkSeconds) return;
    const float x = inner.x + width(from, std::clamp(caret, from, n), size);
    const float w = std::max(1.0f, 2 * k);
    // The caret is centred on its boundary and on the field's height: at size 20 it is 24 high,
    // starting 12 above the middle.
    out.quad({x - w * 0.5f, r.y + r.height * 0.5f - size * 0.6f, w, size * 1.2f}, with_alpha(color, look.alpha));
}

// Gives the first problem found, or an empty string when there is none. `allowed` is checked
// before `text`, because accepts() relies on it.
std::string UiTextField::validate() const {
    if (max_length < 1 || max_length > 4096) return "maxLength must be from 1 to 4096";
    if (text_size <= 0) return "textSize must be above 0";
    if (padding < 0) return "padding must not be below 0";
    for (char c : allowed)
        if (!printable(c)) return "allowed must list printable characters only";
    if (static_cast<int>(text.size()) > max_length) return "the text is longer than maxLength";
    for (char c : text)
        if (!accepts(c)) return fmt::format("the text has a character the field does not take (code {})", static_cast<int>(static_cast<unsigned char>(c)));
    for (const UiBinding& b : submit_bindings) {
        const TypeInfo* type = TypeRegistry::global().find(b.behaviour);
        if (!type) return fmt::format("submit binding: no behaviour type \"{}\"", b.behaviour);
        const OperationInfo* op = type->operation(b.operation);
        if (!op) return fmt::format("submit binding: \"{}\" has no operation \"{}\"", b.behaviour, b.operation);
        Value v;
        // Only a trial conversion; `v` is dropped. It reports a wrong argument here instead of
        // when Return is pressed.
        if (!value_to_arg(b.arg.value, op->arg, v))
            return fmt::format("submit binding: {}.{} takes {}", b.behaviour, b.operation, arg_kind_name(op->arg));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

TextFieldFocus::TextFieldFocus(World& world) : world_(world) {
    // The pointer's events (a press that focuses a field) come first each frame.
    world.service<UiEvents>();
}

// field_ is a plain pointer, so it is handed out only while the object it belongs to exists.
UiTextField* TextFieldFocus::focused() const { return object_.exists() ? field_ : nullptr; }

void TextFieldFocus::set_focused(UiTextField* field) {
    UiTextField* old = focused();
    // Setting the same field again does nothing, so a press inside the focused field does not
    // first throw the caret to its end.
    if (old == field) return;
    object_.reset();
    field_ = nullptr;
    if (old) old->lose_focus();
    if (!field) return;
    field_ = field;
    object_ = field->object_ref();
    field->focused = true;
    field->caret = static_cast<int>(field->text.size());
    field->caret_since_ = world_.time().real;
    field->keep_caret_in_view();
}

void TextFieldFocus::begin_frame() {
    UiTextField* f = focused();
    if (!f && field_) {
        field_ = nullptr;
        object_.reset();
    }
    if (f && !f->active()) {
        f->blur();
        return;
    }
    if (!f) return;
    Input& in = world_.service<Input>();
    // A press anywhere but on the field ends its focus (a press on another field has already
    // moved it there).
    if (in.pointer_down(PointerButton::primary)) {
        // UiEvents has already set pressed() for this frame. It is empty for a press on bare
        // screen, which therefore ends the focus too.
        SceneObject* on = world_.service<UiEvents>().pressed().get();
        if (on != &f->object()) {
            f->blur();
            return;
        }
    }
    // A copy, since object_ is reset or replaced when the focus moves. An edit may submit, blur or
    // end the field, so existence is tested first and then that the focus is still here.
    ObjectRef self = object_;
    for (const TextEdit& e : in.text_edits()) {
        if (!self.exists() || focused() != f) break;
        f->apply(e);
    }
    if (!self.exists() || focused() != f) return;
    f->keep_caret_in_view();
    in.want_text_input(f->rect());
}

}  // namespace cs
