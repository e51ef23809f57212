#pragma once
// One input service for the frame: the pointer (mouse or first touch), the touches of the frame,
// keys by name, and the pointer cursor image. Two sources feed it the same events: the live one
// (the window) and the scripted one (the scenario runner and tests). Events pushed between
// frames take effect in the next frame.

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
    enum class Kind { pointer_move, button_down, button_up, key_down, key_up, touches, touch_end };
    Kind kind;
    Vec2 position;
    PointerButton button = PointerButton::primary;
    std::string key;
    std::vector<Touch> touches;  // for Kind::touches: this frame's touches
};

struct CursorImage {
    std::string image;  // sprite name; empty for the system arrow
    Vec2 hot_spot;
    bool operator==(const CursorImage&) const = default;
};

class Input : public Service {
public:
    explicit Input(World& world) : world_(world) {}

    // ---- sources ----
    void push(InputEvent e) { queue_.push_back(std::move(e)); }
    void move_pointer(Vec2 p) { push({InputEvent::Kind::pointer_move, p}); }
    void press(PointerButton b, Vec2 p) { push({InputEvent::Kind::button_down, p, b}); }
    void release(PointerButton b, Vec2 p) { push({InputEvent::Kind::button_up, p, b}); }
    void key_down(const std::string& key) { push({InputEvent::Kind::key_down, {}, PointerButton::primary, key}); }
    void key_up(const std::string& key) { push({InputEvent::Kind::key_up, {}, PointerButton::primary, key}); }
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
    int touch_count() const { return static_cast<int>(touches_.size()); }
    bool key_pressed(const std::string& key) const { return keys_down_.count(key) > 0; }
    bool key_held(const std::string& key) const { return keys_held_.count(key) > 0; }
    bool key_released(const std::string& key) const { return keys_up_.count(key) > 0; }

    void set_cursor(CursorImage c) { cursor_ = std::move(c); }
    const CursorImage& cursor() const { return cursor_; }

    // Frame start: this frame's presses and releases come from the queued events.
    void begin_frame() override;

private:
    static int idx(PointerButton b) { return static_cast<int>(b); }
    World& world_;
    std::vector<InputEvent> queue_;
    Vec2 pointer_;
    bool down_[3] = {}, up_[3] = {}, held_[3] = {};
    std::vector<Touch> touches_;
    std::unordered_set<std::string> keys_down_, keys_held_, keys_up_;
    CursorImage cursor_;
};

}  // namespace cs
