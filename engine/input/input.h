#pragma once
// One input service for the frame: the pointer (mouse or first touch), the touches of the frame,
// keys by name, and the pointer cursor image. Two sources feed it the same events: the live one
// (the window) and the scripted one (the scenario runner and tests). Events pushed between
// frames take effect in the next frame.
//
// Keys have lower-case names: the letters "a".."z", the digits "0".."9", "space", "return",
// "escape", "tab", "backspace", "delete", "home", "end", the arrows "left", "right", "up", "down",
// "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "/" (also
// called "slash"; "?" is the same key), ";" (also "semicolon"; ":" is the same key), "." (also
// "period"), "," (also "comma"), "-" (also "minus"), and "f1".."f12". Names are matched without
// regard to case; an unknown name pushed by a source is refused with an error line.
//
// Typed text is apart from the keys: what the keyboard (or the phone's on-screen keyboard, or a
// scenario) types arrives as text, and the frame's text edits list it in order together with the
// editing keys among the presses and their auto-repeats (backspace, delete, left, right, home,
// end, return, escape), so that a text field applies them as they came. A focused text field
// asks for text input every frame (want_text_input); the window turns the system's text input
// on while it is asked for, which is what shows the on-screen keyboard on a phone.
//
// Touches come either scripted, as the whole list of a frame (set_touches), or live, as finger
// down/move/up events from which the service keeps each finger and works out its movement since
// the last frame. The first live finger also drives the pointer (press, move, release) unless the
// source already does so itself (set_touch_drives_pointer(false)).

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

enum class PointerButton { primary = 0, secondary = 1, middle = 2 };

enum class TouchPhase { began, moved, stationary, ended };

struct Touch {
    int id = 0;
    Vec2 position;        // pixels, origin bottom left
    Vec2 delta;           // movement since the last frame
    TouchPhase phase = TouchPhase::stationary;
};

// A source pushes these; the service applies them at the start of the next frame.
struct InputEvent {
    enum class Kind {
        pointer_move, button_down, button_up, key_down, key_up, touches, touch_end,
        finger_down, finger_move, finger_up, wheel, text, key_repeat
    };
    Kind kind;
    Vec2 position;
    PointerButton button = PointerButton::primary;
    std::string key;             // for the key kinds; for Kind::text the typed text (UTF-8)
    std::vector<Touch> touches;  // for Kind::touches: this frame's touches
    int finger = 0;              // for the finger kinds: the finger's id
};

// One step of text entry: typed text, or an editing key.
struct TextEdit {
    std::string text;  // typed text (UTF-8); empty for an editing key
    std::string key;   // "backspace", "delete", "left", "right", "home", "end", "return" or "escape"
    bool operator==(const TextEdit&) const = default;
};

struct CursorImage {
    std::string image;  // sprite name; empty for the system arrow
    Vec2 hot_spot;
    bool operator==(const CursorImage&) const = default;
};

class Input : public Service {
public:
    explicit Input(World&) {}

    // ---- sources ----
    void push(InputEvent e) { queue_.push_back(std::move(e)); }
    void move_pointer(Vec2 p) { push({InputEvent::Kind::pointer_move, p}); }
    void press(PointerButton b, Vec2 p) { push({InputEvent::Kind::button_down, p, b}); }
    void release(PointerButton b, Vec2 p) { push({InputEvent::Kind::button_up, p, b}); }
    void key_down(const std::string& key) { push({InputEvent::Kind::key_down, {}, PointerButton::primary, key}); }
    void key_up(const std::string& key) { push({InputEvent::Kind::key_up, {}, PointerButton::primary, key}); }
    // Text typed (UTF-8): the window's text input, or a scenario typing.
    void type_text(const std::string& text) { push({InputEvent::Kind::text, {}, PointerButton::primary, text}); }
    // The system's auto-repeat of a held key: no new press, but again a text edit when it is an
    // editing key.
    void key_repeat(const std::string& key) { push({InputEvent::Kind::key_repeat, {}, PointerButton::primary, key}); }
    // The mouse wheel turned by `steps` notches (positive: away from the user).
    void scroll(float steps) { push({InputEvent::Kind::wheel, {0, steps}}); }
    // Live fingers: the service tracks each one and reports its movement per frame.
    void finger_down(int id, Vec2 p) { push_finger(InputEvent::Kind::finger_down, id, p); }
    void finger_move(int id, Vec2 p) { push_finger(InputEvent::Kind::finger_move, id, p); }
    void finger_up(int id, Vec2 p) { push_finger(InputEvent::Kind::finger_up, id, p); }
    void set_touch_drives_pointer(bool on) { touch_drives_pointer_ = on; }
    // The touches of one frame (the scripted form gives position and movement directly).
    void set_touches(std::vector<Touch> touches) {
        InputEvent e{InputEvent::Kind::touches};
        e.touches = std::move(touches);
        push(std::move(e));
    }

    // ---- what behaviours read ----
    Vec2 pointer_position() const { return pointer_; }
    bool pointer_down(PointerButton b = PointerButton::primary) const { return down_[idx(b)]; }
    bool pointer_up(PointerButton b = PointerButton::primary) const { return up_[idx(b)]; }
    bool pointer_held(PointerButton b = PointerButton::primary) const { return held_[idx(b)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    // Wheel notches this frame (positive: away from the user).
    float wheel() const { return wheel_; }
    int touch_count() const { return static_cast<int>(touches_.size()); }
    // The player points with fingers: the latest pointing came from a touch rather than a mouse
    // (a frame with both counts as touch, as a scripted tap presses the pointer too). Starts false.
    bool touch_in_use() const { return touch_in_use_; }
    // The key went down this frame, is held, went up this frame.
    bool key_pressed(const std::string& key) const { return keys_down_.count(key_name(key)) > 0; }
    bool key_held(const std::string& key) const { return keys_held_.count(key_name(key)) > 0; }
    bool key_released(const std::string& key) const { return keys_up_.count(key_name(key)) > 0; }

    // The canonical (lower-case) form of a key name, or empty when it names no key.
    static std::string key_name(const std::string& name);
    // Whether the key (a canonical name) edits text: backspace, delete, left, right, home, end,
    // return, escape.
    static bool is_editing_key(const std::string& key);

    // This frame's typed text and editing keys, in the order they came.
    const std::vector<TextEdit>& text_edits() const { return text_edits_; }
    // A focused text field asks for typed text this frame; `area` is where it is on the screen
    // (the system keeps its on-screen keyboard and candidate windows clear of it).
    void want_text_input(Rect area) {
        text_input_wanted_ = true;
        text_input_area_ = area;
    }
    // Whether text input was asked for since this frame began, and where.
    bool text_input_wanted() const { return text_input_wanted_; }
    Rect text_input_area() const { return text_input_area_; }

    void set_cursor(CursorImage c) { cursor_ = std::move(c); }
    const CursorImage& cursor() const { return cursor_; }

    // Frame start: this frame's presses and releases come from the queued events.
    void begin_frame() override;
    // Pointer, held buttons and keys, touches, text input and the cursor, under "input".
    void snapshot(Data& out) const override;

private:
    struct Finger {
        int id;
        Vec2 position, frame_start;
        TouchPhase phase;
    };
    static int idx(PointerButton b) { return static_cast<int>(b); }
    void push_finger(InputEvent::Kind k, int id, Vec2 p) {
        InputEvent e{k, p};
        e.finger = id;
        push(std::move(e));
    }
    void apply_finger(const InputEvent& e);
    std::vector<Finger> fingers_;
    int pointer_finger_ = -1;  // the live finger that drives the pointer
    bool touch_drives_pointer_ = true;
    bool touch_in_use_ = false;
    std::vector<InputEvent> queue_;
    Vec2 pointer_;
    float wheel_ = 0;
    bool down_[3] = {}, up_[3] = {}, held_[3] = {};
    std::vector<Touch> touches_;
    std::unordered_set<std::string> keys_down_, keys_held_, keys_up_;
    std::vector<TextEdit> text_edits_;
    bool text_input_wanted_ = false;
    Rect text_input_area_;
    CursorImage cursor_;
};

}  // namespace cs
