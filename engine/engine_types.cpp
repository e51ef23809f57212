/*
 * Calls the register function of each engine module in a fixed order, with a static flag that
 * turns repeat calls into no-ops.
 */
#include "engine/engine_types.h"

#include "engine/animation/animator.h"
#include "engine/audio/music_loop.h"
#include "engine/effects/particle_effect.h"
#include "engine/navigation/navigation_types.h"
#include "engine/physics/physics_types.h"
#include "engine/sdk/sdk_types.h"
#include "engine/view/view_types.h"
#include "engine/ui/ui_types.h"

namespace cs {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    // Set before the calls, so one that led back here would return at once.
    done = true;
    register_physics_types();
    register_navigation_types();
    register_view_types();
    register_animation_types();
    register_effects_types();
    register_ui_types();
    register_audio_types();
    register_sdk_types();
}

}  // namespace cs
