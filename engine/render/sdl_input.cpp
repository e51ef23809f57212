#include "engine/render/sdl_input.h"

#include <SDL.h>

#include "engine/input/input.h"

namespace cs {

const char* key_name_of_sdl_key(int k) {
    static const char* letters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                      "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    static const char* digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* fkeys[12] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    if (k >= SDLK_a && k <= SDLK_z) return letters[k - SDLK_a];
    if (k >= SDLK_0 && k <= SDLK_9) return digits[k - SDLK_0];
    if (k >= SDLK_F1 && k <= SDLK_F12) return fkeys[k - SDLK_F1];
    switch (k) {
        case SDLK_SPACE: return "space";
        case SDLK_RETURN: case SDLK_KP_ENTER: return "return";
        case SDLK_ESCAPE: return "escape";
        case SDLK_TAB: return "tab";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_DELETE: return "delete";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LSHIFT: return "left shift";
        case SDLK_RSHIFT: return "right shift";
        case SDLK_LCTRL: return "left ctrl";
        case SDLK_RCTRL: return "right ctrl";
        case SDLK_LALT: return "left alt";
        case SDLK_RALT: return "right alt";
        default: return "";
    }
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
        case SDL_FINGERDOWN: in.finger_down(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_FINGERMOTION: in.finger_move(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_FINGERUP: in.finger_up(finger_id(e.tfinger.fingerId), finger_point(e.tfinger, m)); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;
            const char* name = key_name_of_sdl_key(e.key.keysym.sym);
            if (!*name) return;
            if (e.type == SDL_KEYDOWN) in.key_down(name);
            else in.key_up(name);
            break;
        }
        default: break;
    }
}

}  // namespace cs
