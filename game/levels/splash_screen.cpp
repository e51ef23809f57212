/*
 * A single routine, begun by start(), paces the scene with two waits and ends by loading the main
 * menu, whether or not an ad service is found.
 */
#include "game/levels/splash_screen.h"

#include "engine/core/world.h"
#include "game/levels/scene_names.h"
#include "game/services/max_mediation.h"

namespace cs {

namespace {
constexpr double kSplashSeconds = 8.0;
constexpr double kAfterAdSeconds = 0.5;
}  // namespace

void SplashScreen::start() { start_routine(Splash()); }

Routine SplashScreen::Splash() {
    co_await wait(kSplashSeconds);
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->ShowAdIfReady();
    co_await wait(kAfterAdSeconds);
    world().load_scene(kMainMenuScene);
}

}  // namespace cs
