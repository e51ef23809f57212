#include "engine/engine_types.h"

#include "engine/navigation/navigation_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"

namespace cs {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each module registers its components here, e.g. register_physics_types().
    register_physics_types();
    register_navigation_types();
    register_render_types();
}

}  // namespace cs
