#include "engine/render/sdl_input.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace cs {

std::string key_name_of_sdl_key(int k) {
    // SDL's own key names, lower-cased, are the input service's names; the service's one table
    // decides which of them the game knows.
    return Input::key_name(SDL_GetKeyName(static_cast<SDL_Keycode>(k)));
}

namespace {

bool button_of(Uint8 b, PointerButton& out) {
    switch (b) {
        case SDL_BUTTON_LEFT: out = PointerButton::primary; return true;
        case SDL_BUTTON_RIGHT: out = PointerButton::secondary; return true;
        case SDL_BUTTON_MIDDLE: out = PointerButton::middle; return true;
        default: return false;
    }
}

// SDL finger positions are fractions of the window, origin top left.
Vec2 finger_point(const SDL_TouchFingerEvent& f, const ScreenMetrics& m) {
    return {f.x * m.drawable.x, (1 - f.y) * m.drawable.y};
}

// Finger ids are 64-bit and may be large; the service keys fingers by int.
int finger_id(SDL_FingerID id) { return static_cast<int>(id & 0x7fffffff); }

}  // namespace

void feed_sdl_event(const SDL_Event& e, Input& in, const ScreenMetrics& m) {
    PointerButton b;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            in.move_pointer(m.to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || !button_of(e.button.button, b)) return;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                in.press(b, m.to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            else
                in.release(b, m.to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            in.scroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            break;
        case SDL_FINGERDOWN: in.finger_down(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_FINGERMOTION: in.finger_move(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_FINGERUP: in.finger_up(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            std::string name = key_name_of_sdl_key(e.key.keysym.sym);
            if (e.type == SDL_KEYDOWN && name == "v" && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat &&
                SDL_IsTextInputActive()) {
                // Ctrl+V pastes the clipboard's text as typed text.
                if (char* clip = SDL_GetClipboardText()) {
                    in.type_text(clip);
                    SDL_free(clip);
                }
            }
            if (name.empty()) return;
            if (e.key.repeat) {
                if (e.type == SDL_KEYDOWN && Input::is_editing_key(name)) in.key_repeat(name);
                return;
            }
            if (e.type == SDL_KEYDOWN) in.key_down(name);
            else in.key_up(name);
            break;
        }
        case SDL_TEXTINPUT: in.type_text(e.text.text); break;
        default: break;
    }
}

void sync_text_input(const Input& in, const ScreenMetrics& m) {
    const bool wanted = in.text_input_wanted();
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (!wanted) {
        SDL_StopTextInput();
        return;
    }
    // The field's rectangle in window points (origin top left), for the keyboard to keep clear.
    Rect a = in.text_input_area();
    float k = m.density() > 0 ? m.density() : 1;
    float ky = m.window.y > 0 ? m.drawable.y / m.window.y : 1;
    SDL_Rect r{static_cast<int>(a.x / k), static_cast<int>((m.drawable.y - a.y - a.height) / ky),
               static_cast<int>(a.width / k), static_cast<int>(a.height / ky)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

}  // namespace cs
