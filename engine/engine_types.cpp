#include "engine/engine_types.h"

#include "engine/animation/animator.h"
#include "engine/effects/particle_effect.h"
#include "engine/ui/ui_types.h"

namespace cs {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each module registers its components here, e.g. register_physics_types().
    register_animation_types();
    register_effects_types();
    register_ui_types();
}

}  // namespace cs
