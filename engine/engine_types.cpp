#include "engine/engine_types.h"

namespace cs {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each module registers its components here, e.g. register_physics_types().
}

}  // namespace cs
