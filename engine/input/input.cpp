#include "engine/input/input.h"

namespace cs {

void Input::begin_frame() {
    for (int i = 0; i < 3; ++i) down_[i] = up_[i] = false;
    keys_down_.clear();
    keys_up_.clear();
    // Touches belong to one frame: a source sets them again every frame a finger is down.
    touches_.clear();

    std::vector<InputEvent> events;
    events.swap(queue_);
    for (auto& e : events) {
        switch (e.kind) {
            case InputEvent::Kind::pointer_move: pointer_ = e.position; break;
            case InputEvent::Kind::button_down:
                pointer_ = e.position;
                down_[idx(e.button)] = true;
                held_[idx(e.button)] = true;
                break;
            case InputEvent::Kind::button_up:
                pointer_ = e.position;
                up_[idx(e.button)] = true;
                held_[idx(e.button)] = false;
                break;
            case InputEvent::Kind::key_down:
                if (!keys_held_.count(e.key)) keys_down_.insert(e.key);
                keys_held_.insert(e.key);
                break;
            case InputEvent::Kind::key_up:
                keys_held_.erase(e.key);
                keys_up_.insert(e.key);
                break;
            case InputEvent::Kind::touches:
                touches_ = e.touches;
                break;
            case InputEvent::Kind::touch_end: touches_.clear(); break;
        }
    }
}

}  // namespace cs
