/*
 * Drives the main menu: a banner ad is requested on awake, the star total is filled in on start,
 * and the buttons lead to the level selection or to outside pages.
 */
#include "game/levels/main_menu.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/ui/widgets.h"
#include "game/levels/fader.h"
#include "game/levels/level_stars.h"
#include "game/levels/scene_names.h"
#include "game/services/max_mediation.h"

namespace cs {

namespace {
constexpr float kFadeSeconds = 2.0f;
}  // namespace

std::string MainMenu::validate() const {
    if (privacyPolicyURL.empty()) return "privacyPolicyURL is empty";
    return {};
}

void MainMenu::awake() {
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->ShowBanner();
}

void MainMenu::start() {
    // Returns to normal speed whatever scale was set before.
    world().set_time_scale(1);
    // The stars of every won level together.
    if (ObjectRef total = world().find("Stars total"))
        if (auto* label = total->get_component<UiLabel>()) label->text = "Stars: " + std::to_string(total_stars());
}

void MainMenu::Play() {
    if (SceneObject* f = Myfader.get())
        if (auto* fader = f->get_component<Fader>()) fader->FadeIn();
    // The scene changes 2 s after the fade is asked for, and does so even when no Fader is found.
    invoke("LoadLevel", kFadeSeconds);
}

void MainMenu::LoadLevel() { world().load_scene(kLevelSelectionScene); }

void MainMenu::RateUs() {
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->RateUs();
}

void MainMenu::MoreFun() {
    // The address is a field of the ad service, so without that service the button does nothing.
    if (MaxMediation* ads = MaxMediation::Instance(world())) world().service<Application>().open_url(ads->moreFunURL);
}

void MainMenu::PrivacyPolicy() { world().service<Application>().open_url(privacyPolicyURL); }

}  // namespace cs
