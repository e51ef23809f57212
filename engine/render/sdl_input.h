#pragma once
// Live input: window events from SDL turned into the input service's events. Mouse and touch
// points become screen pixels with the origin at the bottom left.

#include <string>

#include "engine/core/math.h"

union SDL_Event;

namespace cs {

class Input;

// The window's size in points and its drawable size in pixels (larger on dense screens).
struct ScreenMetrics {
    Vec2 window{1280, 720};
    Vec2 drawable{1280, 720};
    float density() const { return window.x > 0 ? drawable.x / window.x : 1; }
    // A window point (origin top left) as a screen pixel (origin bottom left).
    Vec2 to_screen(float x, float y) const {
        float k = density();
        float ky = window.y > 0 ? drawable.y / window.y : 1;
        return {x * k, drawable.y - y * ky};
    }
};

// Pushes what the event means into `input`; events that are no input are ignored. Typed text
// comes from the text-input events, the auto-repeat of a held editing key is a text edit, and
// Ctrl+V pastes the clipboard's text while text input is on.
void feed_sdl_event(const SDL_Event& event, Input& input, const ScreenMetrics& metrics);

// Turns the system's text input (the on-screen keyboard on a phone) on while a text field asks
// for it this frame, and off when none does.
void sync_text_input(const Input& input, const ScreenMetrics& metrics);

// The input service's name of an SDL key code; empty for keys the service does not name.
std::string key_name_of_sdl_key(int keycode);

}  // namespace cs
