#pragma once
// A text field: one line of text the player types, such as an address to join. A press on it
// gives it the focus and puts the caret there (the last field pressed has the focus; a press anywhere else, Escape, or the field
// going away ends it). While focused it takes the frame's typed text and editing keys in order:
// Backspace and Delete remove a character before and after the caret, Left, Right, Home and End
// move the caret, Return submits (the field keeps the focus, so a refused entry can be mended).
// A focused field asks the input service for text input each frame, which on a phone is what
// brings up the on-screen keyboard.
//
// It takes printable ASCII characters only (what the interface font draws), and of those only
// the ones in `allowed` when that is set, up to `max_length` of them; others typed are counted
// in `refused` and left out. Text wider than the field scrolls to keep the caret in view. In
// data:
//   {"type": "UiTextField", "text": "127.0.0.1", "maxLength": 64, "allowed": "0123456789.:",
//    "placeholder": "the host's address", "submit": [binding, ...]}

#include <string>
#include <vector>

#include "engine/core/notice.h"
#include "engine/core/object_ref.h"
#include "engine/core/world.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"

namespace cs {

struct TextEdit;

class UiTextField : public UiWidget, public PointerHandler {
public:
    std::string text;
    std::string placeholder;  // shown dimmed while the field is empty and not focused
    int max_length = 64;      // characters
    std::string allowed;      // the characters it takes; empty: every printable character
    int text_size = 20;
    float padding = 8;        // between the box's edges and the text, at scale 1
    Color color{0.1f, 0.1f, 0.12f, 1};
    Color placeholder_color{0.1f, 0.1f, 0.12f, 0.45f};
    Color box_color{1, 1, 1, 0.92f};
    Color focus_color{0.25f, 0.5f, 1, 1};  // the frame round the focused field
    std::vector<UiBinding> submit_bindings;

    // ---- run-time state ----
    bool focused = false;
    int caret = 0;    // characters before the caret
    int submits = 0;  // Return presses taken
    int refused = 0;  // typed characters left out (not allowed, or past the length)

    // Takes the focus from any other field (the caret goes to the end), or gives it up.
    void focus();
    void blur();
    // Replaces the text, the caret at its end; false (the text as it was) when the new one is too
    // long or has a character the field does not take.
    bool set_text(const std::string& t);
    // Whether the field takes this character.
    bool accepts(char c) const;
    // One step of entry, as the focused field takes it.
    void apply(const TextEdit& edit);

    using Handler = Notice<>::Handler;
    Notice<>::Token add_submit_handler(Handler h) { return submitted_.add(std::move(h)); }
    void remove_submit_handler(Notice<>::Token t) { submitted_.remove(t); }
    // Handlers added in code first, then the bindings of the data.
    void fire_submit();

    // The index of the first character shown (the field scrolls to keep the caret in view).
    int first_shown() const { return first_shown_; }
    // Scrolls so that the caret shows, with as much of the text as fits.
    void keep_caret_in_view();

    std::string validate() const override;
    void awake() override;
    void on_disable() override { blur(); }
    // A press focuses the field and puts the caret at the character boundary nearest to it.
    void on_pointer_down() override;
    // The character boundary nearest to the screen x (among the characters shown).
    int caret_at(float x) const;
    // Its box, the frame while focused, the shown part of the text (or the placeholder), and the
    // caret, blinking, while focused.
    void describe(const WidgetLook& look, ScreenItems& out) const;

private:
    friend class TextFieldFocus;
    void lose_focus();
    // The text's width from character `from` to `to` at the field's drawn size.
    float width(int from, int to, float size) const;
    float inner_width(float scale) const;
    int first_shown_ = 0;
    double caret_since_ = 0;  // real time of the last caret move, so it shows while typing
    Notice<> submitted_;
};

// The one focused text field of the world. Each frame, after the interface's pointer events:
// a press that did not land on the focused field ends its focus; the field takes the frame's text
// edits and asks for text input.
class TextFieldFocus : public Service {
public:
    explicit TextFieldFocus(World& world);

    UiTextField* focused() const;
    void set_focused(UiTextField* field);

    void begin_frame() override;

private:
    World& world_;
    ObjectRef object_;
    UiTextField* field_ = nullptr;  // valid while `object_` lives
};

}  // namespace cs
