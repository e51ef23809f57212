/*
 * Runs a timed wait that ends in the battle scene, with two independent clocks side by side. The
 * routine started in start decides when the ad goes and the scene changes, while update adds up
 * frame times only to draw the bar. Both use the same two constants, which keeps the bar in step
 * with the routine.
 */
#include "game/levels/loading.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/scene_names.h"
#include "game/services/max_mediation.h"

namespace cs {

namespace {
constexpr double kAdSeconds = 9.0;
constexpr double kAfterAdSeconds = 0.5;
}  // namespace

void Loading::start() {
    world().set_time_scale(1);
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->ShowRectangleBanner();
    start_routine(LoadLevel());
}

void Loading::update() {
    elapsed += delta_time();
    // The bar is looked up by name each frame and may be missing. With 9 + 0.5 seconds in all,
    // 4.75 seconds elapsed gives a fill of 0.5.
    if (ObjectRef bar = world().find("Loading bar"))
        if (auto* image = bar->get_component<UiImage>())
            image->set_fill_amount(static_cast<float>(elapsed / (kAdSeconds + kAfterAdSeconds)));
}

Routine Loading::LoadLevel() {
    co_await wait(kAdSeconds);
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->HideRectBanner();
    co_await wait(kAfterAdSeconds);
    world().load_scene(kGamePlayScene);
}

}  // namespace cs
