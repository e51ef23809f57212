/*
 * Turns the animator's state and progress into the alpha of the overlay image. FadeIn() and
 * FadeOut() only set a pair of opposite flags; late_update() then reads the animator's state and
 * apply() writes the opacity.
 */
#include "game/levels/fader.h"

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace cs {

namespace {
constexpr const char* kFadeInFlag = "FadeIN";
constexpr const char* kFadeOutFlag = "FadeOut";
constexpr const char* kFadeInState = "Fade in";
constexpr const char* kFadeOutState = "Fade out";
}  // namespace

void Fader::awake() {
    if (!object().get_component<Animator>()) Log::errorf("Fader on \"{}\": no animator", object().path());
    apply();
}

void Fader::FadeIn() {
    if (auto* a = object().get_component<Animator>()) {
        // Both flags are written each time, so a fade in the other direction does not leave its
        // flag set.
        a->set_flag(kFadeInFlag, true);
        a->set_flag(kFadeOutFlag, false);
    }
}

void Fader::FadeOut() {
    if (auto* a = object().get_component<Animator>()) {
        a->set_flag(kFadeInFlag, false);
        a->set_flag(kFadeOutFlag, true);
    }
}

void Fader::late_update() {
    const Animator* a = object().get_component<Animator>();
    if (!a) return;
    // At progress 0.25, fading in gives alpha 0.25 and fading out gives 0.75.
    if (a->is_in_state(kFadeInState))
        alpha = a->progress();
    else if (a->is_in_state(kFadeOutState))
        alpha = 1 - a->progress();
    else
        alpha = 0;
    apply();
}

void Fader::apply() {
    if (auto* image = object().get_component<UiImage>()) image->color.a = alpha;
}

}  // namespace cs
