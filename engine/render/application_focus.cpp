/*
 * Turns SDL window and app lifecycle events into a single paused state and tells the world when it
 * flips. Events with no bearing on focus map to nothing and leave the state alone.
 */
#include "engine/render/application_focus.h"

#include <SDL.h>

#include <optional>

#include "engine/core/world.h"

namespace cs {

namespace {

// true: to the background; false: back to the foreground; nothing: no change of focus.
std::optional<bool> pause_of(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: return true;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST: return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED: return false;
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

}  // namespace

bool ApplicationFocus::feed(const SDL_Event& event, World& world) {
    std::optional<bool> pause = pause_of(event);
    // One minimise can send both MINIMIZED and FOCUS_LOST: the first sets paused_ and returns
    // true, the second finds the state unchanged and returns false.
    if (!pause || *pause == paused_) return false;
    paused_ = *pause;
    world.set_application_paused(paused_);
    return true;
}

}  // namespace cs
