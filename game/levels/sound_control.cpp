/*
 * Follows the audio service's mute by comparing it each frame with the last state seen, so the
 * image and the notice react to a switch from any source. toggleSound only flips the service;
 * update() then notices the change.
 */
#include "game/levels/sound_control.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace cs {

void SoundControl::start() {
    wasMuted = world().service<Audio>().muted();
    if (SceneObject* n = notice.get()) n->set_active(false);
    show_state(wasMuted);
}

void SoundControl::update() {
    const bool muted = world().service<Audio>().muted();
    if (muted == wasMuted) return;
    wasMuted = muted;
    show_state(muted);
    start_routine(show_notice(muted ? offText : onText));
}

void SoundControl::toggleSound() { world().service<Audio>().toggle_mute(); }

void SoundControl::show_state(bool muted) {
    if (SceneObject* b = button.get())
        if (auto* image = b->get_component<UiImage>()) image->sprite = muted ? offSprite : onSprite;
}

Routine SoundControl::show_notice(std::string text) {
    SceneObject* n = notice.get();
    if (!n) co_return;
    if (auto* label = n->get_component<UiLabel>()) label->text = text;
    n->set_active(true);
    // Each notice takes the next number. If a second switch comes during the wait, the first
    // routine finds 1 != 2 and leaves hiding the label to the second.
    const int mine = ++notices_;
    co_await wait_real(seconds);
    if (mine == notices_)
        if (SceneObject* again = notice.get()) again->set_active(false);
}

}  // namespace cs
